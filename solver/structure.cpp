// Structure (see structure.h).
#include "solver/structure.h"

void Structure::resize(int n) {
  const auto size = static_cast<std::size_t>(n) + 1;
  TL.assign(size, 0.0);
  XL.assign(size, 0.0);
  PE.assign(size, Complex{});
  TR.assign(size, Complex{});
  QN.assign(size, Complex{});
  YN.assign(size, Complex{});
}
