// Fuzz target: the configuration file. The input is written as
// "luntar98.cfg" and read with CONFIG, and its lines from the ninth on are
// read as the list of the automatic overlap run (whose files do not
// exist). When CONFIG succeeds, its values are written back with UPDATECFG
// and read again: the second read must give the same values (what the
// program saves, it restores).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "deck/caserec.h"
#include "fuzz/harness.h"
#include "shell/commands.h"
#include "shell/shell.h"

namespace {

void read() {
  CONFIG(OUTFLAG_MOD.CRICKET, FILESM_MOD.TFILE, FILESM_MOD.IFILE, SHELL_MOD.AC,
         SHELL_MOD.AUTOCMD);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::begin("");
  fz::file("luntar98.cfg", std::string_view(reinterpret_cast<const char*>(data), size));
  const bool stopped = fz::run(read);
  fz::run([] { autoOverlap(); });
  if (stopped) return 0;

  const int cricket = OUTFLAG_MOD.CRICKET, ac = SHELL_MOD.AC;
  const Text72 tfile = FILESM_MOD.TFILE, ifile = FILESM_MOD.IFILE, autocmd = SHELL_MOD.AUTOCMD;
  fz::run([&] {
    UPDATECFG(cricket, tfile, ifile, Text72(ac == 1 ? "AUTO" : "MANUAL"), autocmd);
    SHELL_MOD.AC = 0;
    read();
  });
  if (OUTFLAG_MOD.CRICKET != cricket || SHELL_MOD.AC != ac || !(FILESM_MOD.TFILE == tfile) ||
      !(FILESM_MOD.IFILE == ifile) || !(SHELL_MOD.AUTOCMD == autocmd)) {
    std::fprintf(stderr, "==fuzz== configuration not restored as saved\n");
    std::abort();
  }
  return 0;
}
