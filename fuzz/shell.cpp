// Fuzz target: the command line splitter and dispatcher. The input is the
// console: its lines are typed at the prompt one by one, as the interactive
// loop does (each clears the per-prompt state, then splitCommand and
// matchCommand pick the command and dispatch runs it), and any command that
// reads the console (the pager's answers, HITKEY after a deck fault) reads
// the lines that follow. The working folder holds a few decks and text
// files to name, read-only and kept from one input to the next, and names
// that are no regular file: a FIFO without writer, a folder and a link to
// /dev/zero, which VIEW, INFILE, LAYER and PROFILE must refuse at once
// (a read of any of them would never end, which the fuzzer reports as a
// hang).
//
// Left out: EVAL (the whole solver at every point; the hostile-deck tests
// run it), EDIT and OVERLAP (dialogues of their own, with their own
// targets for the files they read). A line naming a path with "/" is
// skipped, so that every file the commands touch stays in the working
// folder.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "common/console.h"
#include "deck/caserec.h"
#include "fuzz/harness.h"
#include "shell/luntar.h"
#include "shell/session.h"

namespace {

const char* const kSlab =
    "CASE KASE=1 MN=1 QZMR=12.0\n"
    "STRUCT WVL=0.85\n"
    "LAYER NREAL=3.4\n"
    "LAYER NREAL=3.6 TL=0.2\n"
    "LAYER NREAL=3.4\n"
    "END\n";
const char* const kGraded =
    "STRUCT WVL=0.98 GRW=0.2 NSLC1=4 NSLC2=4 NUMQW=2 QW=0.008 BW=0.01\n"
    "STRUCT MATSYS1=0 XPERC1=0.6 MATSYS2=0 XPERC2=0.2 XPERC3=0.4\n"
    "LAYER MATSYS=0 XPERC=0.6 TL=1.0\n"
    "LAYER GRW=0.15 NSLC=3\n"
    "LAYER XPERC=^3\n"
    "LAYER NUMQW=2\n"
    "LAYER XPERC=0.6\n"
    "LOOPX1 ILX='TL' LAYCH=2 XINC=0.1 FINV=1.2\n"
    "END\n";
const char* const kFaulty = "CASE KPOL=1\nEND\n";

void folder() {
  fz::keep("default.l98", kSlab);
  fz::keep("g.l98", kGraded);
  fz::keep("bad.l98", kFaulty);
  static const std::string notes = [] {
    std::string t;
    for (int i = 1; i <= 30; ++i) t += "line " + std::to_string(i) + "\tof the notes\n";
    return t;
  }();
  fz::keep("notes.txt", notes);
  fz::keep("L98HELP.TXT", "HELP\nINFILE deck [prefix]\n");
  std::error_code ec;
  mkfifo("pipe", 0600);
  std::filesystem::create_directory("dir", ec);
  std::filesystem::create_symlink("/dev/zero", "zero", ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Session& st = fz::session();
  fz::begin(std::string_view(reinterpret_cast<const char*>(data), size));
  folder();
  fz::run([&] {
    std::string line;
    while (con::tryGet(line)) {
      clearCmd(st);
      if (line.find('/') != std::string::npos) continue;
      st.SHELL_MOD.CMDINP = line;
      splitCommand(st);
      const std::string_view key = matchCommand(st.SHELL_MOD.CMD1);
      if (key == "EVAL" || key == "EDIT" || key == "OVER") continue;
      dispatch(st, line);
    }
  });
  return 0;
}
