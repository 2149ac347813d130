// Structure (see structure.h).
#include "solver/structure.h"

#include <algorithm>

#include "common/index.h"

void Structure::resize(int n) {
  // Each table gets n + 1 entries because entry 0 is unused, and assign also zeroes entries left
  // from an earlier, larger structure.
  const auto size = static_cast<std::size_t>(n) + 1;
  TL.assign(size, 0.0);
  XL.assign(size, 0.0);
  PE.assign(size, Complex{});
  TR.assign(size, Complex{});
  QN.assign(size, Complex{});
  YN.assign(size, Complex{});
}

bool lossy(const Structure& S) {
  if (S.PM.imag() != 0.0 || S.KF.imag() != 0.0 || S.KCC.imag() != 0.0) return true;
  for (int L = 1; L <= S.LM; ++L)
    if (S.PE[at(L)].imag() != 0.0) return true;
  return false;
}

bool boundWithoutLoss(const Structure& S, int L1, int L2, Complex QZ) {
  // Any loss, or a bounding layer index outside 1 .. LM, gives false before QN is read.
  if (lossy(S) || L1 < 1 || L2 + 1 > S.LM) return false;
  // Example: QN(L1) = 2.1, QN(L2+1) = 2.25, QZ = 2.3 gives true.
  return QZ.real() > std::max(S.QN[at(L1)].real(), S.QN[at(L2 + 1)].real());
}
