// at(i): an index of the equations and the deck (a layer L, a mode M, a
// sample J) as the subscript of the records' tables. The tables are 1-based
// like the text (element 0 unused), so the subscript is the index itself.
//
// Include it from .cpp files only: a source that still defines an at() of
// its own would otherwise see two and not compile.
#pragma once

#include <cstddef>

constexpr std::size_t at(int i) { return static_cast<std::size_t>(i); }
