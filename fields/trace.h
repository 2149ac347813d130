// The trace sink of the field kernels: a report stream that is null when no
// report is wanted. A kernel tests the sink before it builds a line, so that
// no number is formatted when nothing will be written.
#pragma once

#include <cstdio>
#include <string_view>

#include "common/fmt.h"

namespace trace {

inline void put(std::FILE* OT, const ed::Line& line) {
  if (OT) ed::put(OT, line);
}
inline void put(std::FILE* OT, const ed::List& line) {
  if (OT) ed::put(OT, line);
}
inline void put(std::FILE* OT, std::string_view text) {
  if (OT) ed::put(OT, text);
}

}  // namespace trace
