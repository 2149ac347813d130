// The guided TE modes of a symmetric slab through the installed library,
// checked against the slab's own eigenvalue equation: a mode of order m
// has kappa d = m pi + 2 atan(gamma / kappa), with kappa = k0 sqrt(n1^2 -
// neff^2) in the core and gamma = k0 sqrt(neff^2 - n2^2) in the cladding,
// and the slab guides floor(V / pi) + 1 of them, V = k0 d sqrt(n1^2 - n2^2).
// Prints what is wrong and exits 1.
#include <cmath>
#include <cstdio>

#include "luntar98/luntar98.h"

int main() {
  using namespace luntar98;
  const double n1 = 3.6, n2 = 3.4, d = 1.0, wavelength = 0.85;
  const double pi = std::acos(-1.0);
  const double k0 = 2 * pi / wavelength;

  Stack stack;
  stack.wavelength = wavelength;
  stack.polarisation = Polarisation::TE;
  stack.layers = {Layer::index(n2), Layer::index(n1, d), Layer::index(n2)};
  Point point;
  try {
    point = solve(stack);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "solve failed: %s\n", e.what());
    return 1;
  }

  int faults = 0;
  const int guided = static_cast<int>(std::floor(k0 * d * std::sqrt(n1 * n1 - n2 * n2) / pi)) + 1;
  if (static_cast<int>(point.modes.size()) != guided) {
    std::fprintf(stderr, "%zu modes, the slab guides %d\n", point.modes.size(), guided);
    ++faults;
  }
  for (std::size_t i = 0; i < point.modes.size(); ++i) {
    const Mode& m = point.modes[i];
    const double neff = m.neff.real();
    std::printf("%s n_eff %.12f%+.2ei\n", m.label.c_str(), neff, m.neff.imag());
    if (!m.converged || m.order != static_cast<int>(i) || !(neff > n2 && neff < n1) ||
        std::abs(m.neff.imag()) > 1e-12) {
      std::fprintf(stderr, "mode %zu: order %d, converged %d, not a guided mode\n", i, m.order,
                   m.converged);
      ++faults;
      continue;
    }
    const double kappa = k0 * std::sqrt(n1 * n1 - neff * neff);
    const double gamma = k0 * std::sqrt(neff * neff - n2 * n2);
    const double residual = kappa * d - m.order * pi - 2 * std::atan(gamma / kappa);
    if (std::abs(residual) > 1e-9) {
      std::fprintf(stderr, "%s: eigenvalue equation off by %.3e\n", m.label.c_str(), residual);
      ++faults;
    }
  }
  return faults == 0 ? 0 : 1;
}
