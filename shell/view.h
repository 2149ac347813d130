// The console pagers: VIEW shows any text file in pages of 23 lines with
// paging, quitting and a jump back to the top; HELP shows the editor's help
// text "LUNTAR/II_text" in pages of 35 lines. Files are looked up relative
// to the current directory and closed again before the pager returns.
#pragma once

#include <string_view>

// Shows the file named by the first 12 characters of `name` (trailing
// blanks dropped). Returns PF: 1 when the file cannot be opened or is no
// regular file (a directory, FIFO or device is never opened), else 0.
int VIEW(std::string_view name);

// Shows "LUNTAR/II_text", or says that it is missing; either way it waits
// for Enter before returning.
void HELP();
