// Fuzz target: the configuration file. The input is written as
// "luntar98.cfg" and read with CONFIG, and its lines from the ninth on are
// read as the list of the automatic overlap run (whose files do not
// exist). A damaged file is replaced by the defaults, so CONFIG goes on
// whatever the input; its values are written back with UPDATECFG and read
// again: the second read must give the same values (what the program
// saves, it restores), and no temporary file of the rewrites may be left.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "deck/caserec.h"
#include "fuzz/harness.h"
#include "shell/commands.h"
#include "shell/config.h"
#include "shell/session.h"

namespace {

void read(Session& st) {
  CONFIG(st.OUTFLAG_MOD.CRICKET, st.FILESM_MOD.TFILE, st.FILESM_MOD.IFILE, st.SHELL_MOD.AC,
         st.SHELL_MOD.AUTOCMD);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Session& st = fz::session();
  fz::begin("");
  fz::file("luntar98.cfg", std::string_view(reinterpret_cast<const char*>(data), size));
  const bool stopped = fz::run([&] { read(st); });
  fz::run([&] { autoOverlap(st); });
  if (stopped) return 0;

  const int cricket = st.OUTFLAG_MOD.CRICKET, ac = st.SHELL_MOD.AC;
  const Text72 tfile = st.FILESM_MOD.TFILE, ifile = st.FILESM_MOD.IFILE;
  const Text72 autocmd = st.SHELL_MOD.AUTOCMD;
  fz::run([&] {
    UPDATECFG(cricket, tfile, ifile, Text72(ac == 1 ? "AUTO" : "MANUAL"), autocmd);
    st.SHELL_MOD.AC = 0;
    read(st);
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename() != "luntar98.cfg") {
        std::fprintf(stderr, "==fuzz== a rewrite left %s\n", e.path().c_str());
        std::abort();
      }
  });
  if (st.OUTFLAG_MOD.CRICKET != cricket || st.SHELL_MOD.AC != ac ||
      !(st.FILESM_MOD.TFILE == tfile) || !(st.FILESM_MOD.IFILE == ifile) ||
      !(st.SHELL_MOD.AUTOCMD == autocmd)) {
    std::fprintf(stderr, "==fuzz== configuration not restored as saved\n");
    std::abort();
  }
  return 0;
}
