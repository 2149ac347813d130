// The console pagers VIEW and HELP (see view.h).
#include "shell/view.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/console.h"
#include "common/fmt.h"
#include "common/lines.h"
#include "common/text.h"
#include "common/wholefile.h"

namespace {

// Pager lines: a CR before the line end belongs to it (files written with
// CR LF line ends); the rest of a line wider than the page is dropped.
constexpr LineRules kViewLines{72, true};
constexpr LineRules kHelpLines{90, true};

}  // namespace

int VIEW(std::string_view name) {
  constexpr int kPage = 23;  // lines per page
  const Text<12> TNFILE = name;
  con::blank();
  // A directory, a FIFO or a device is refused before it is opened: its
  // open or its reading may never end (a FIFO without writer, /dev/zero).
  const std::string why = notReadable(TNFILE.trim(), UINTMAX_MAX);
  if (!why.empty() && why != "no such file") {
    con::put("CANNOT VIEW: " + TNFILE.trim() + " " + why);
    return 1;
  }
  // A file that exists but cannot be opened is reported as not found too:
  // either way there is nothing to show.
  std::FILE* f = why.empty() ? std::fopen(TNFILE.trim().c_str(), "r") : nullptr;
  if (!f) {
    // The name that was looked up is not the one typed: say so, or the
    // user hunts for a file that is there.
    if (name.size() > static_cast<std::size_t>(TNFILE.len()))
      con::put("NAME CUT TO 12 CHARACTERS: " + std::string(name));
    con::put("FILE NOT FOUND: " + TNFILE.trim());
    return 1;
  }
  int LNT = 0;    // lines shown so far
  int LNB = 1;    // number of the first line of the page
  int DEOFE = 0;  // 1 once the end of the file has been shown
  std::string line;
  for (;;) {
    int shown = 0;
    while (shown < kPage && readLine(f, line, kViewLines)) {
      std::replace(line.begin(), line.end(), '\t', ' ');
      // The line is written as read, cut at 72 columns, without padding
      // blanks added after a shorter line: on the console they would not
      // show, and the output stays free of invisible trailing blanks.
      con::put(line);
      ++shown;
      ++LNT;
    }
    if (shown < kPage) {
      con::put("----- EOF -----");
      for (int j = shown; j < kPage - 1; ++j) con::blank();
      DEOFE = 1;
    }
    con::put(std::string(72, '-'));
    // Line numbers above 999 do not fit I3 and show as "***".
    con::prompt(ed::Line()
                    .A(" View: ")
                    .A(TNFILE.view(), 12)
                    .A(" (")
                    .I(LNB, 3)
                    .A("-")
                    .I(LNT, 3)
                    .A(") ")
                    .A(" [<RET> to Continue, (Q)uit, (B)ack to Top] ")
                    .str());
    const std::string answer = con::get();
    const char c = answer.empty() ? ' ' : answer[0];
    con::blank();
    LNB += kPage;
    if (c == 'Q' || c == 'q') break;
    if (c == 'B' || c == 'b') {
      std::rewind(f);
      DEOFE = 0;
      LNT = 0;
      LNB = 1;
    }
    if (DEOFE == 1) break;
  }
  std::fclose(f);
  con::put("Exiting VIEW");
  return 0;
}

void HELP() {
  constexpr int kPage = 35;  // lines per page
  std::FILE* f = std::fopen("LUNTAR/II_text", "r");
  if (!f) {
    con::blank();
    con::bell();
    con::put("LUNTAR/II_text NOT FOUND, <return> to continue");
    con::get();
    return;
  }
  con::blank();
  con::blank();
  std::string line;
  int count = 0;  // lines shown on the current page
  while (readLine(f, line, kHelpLines)) {
    con::put(line);
    if (++count < kPage) continue;
    count = 0;
    con::blank();
    con::blank();
    con::put("<return> to continue, <X> to eXit");
    // The answer is compared as a text: trailing blanks do not count.
    const std::string typed = con::get();
    const std::string_view answer = Text72::trimmed(typed);
    if (answer == "X" || answer == "x" || answer == "Q") break;
  }
  con::blank();
  con::blank();
  con::blank();
  con::put("FINISHED READING *HELP* FILE <return> to continue");
  con::get();
  std::fclose(f);
}
