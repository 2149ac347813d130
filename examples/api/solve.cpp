// The library from a C++ program: the modes of a GRIN-free laser guide
// (an AlGaAs stack built from material compositions), or of the stack of a
// deck given on the command line, with their effective index, loss,
// confinement factors and widths.
//
//   api_solve               the built-in stack at 0.98 um
//   api_solve DECK.l98      the stack the deck describes
#include <cstdio>
#include <exception>

#include "luntar98/luntar98.h"

int main(int argc, char** argv) {
  using namespace luntar98;
  try {
    Stack stack;
    if (argc > 1) {
      stack = Stack::fromDeck(argv[1]);
    } else {
      // Al(0.4)GaAs claddings, an Al(0.2)GaAs guide of 0.5 um and a GaAs
      // layer of 20 nm in its middle, TE at 0.98 um.
      stack.wavelength = 0.98;
      stack.layers = {Layer::model(0, 0.4, 0.0), Layer::model(0, 0.2, 0.0, 0.24),
                      Layer::model(0, 0.0, 0.0, 0.02), Layer::model(0, 0.2, 0.0, 0.24),
                      Layer::model(0, 0.4, 0.0)};
    }
    Options o;
    o.nearField = o.farField = true;  // the widths need the sampled fields
    const Point p = solve(stack, o);
    std::printf("%zu layers at %.4f um\n", p.layers.size(), p.wavelength);
    for (const Layer& l : p.layers)
      std::printf("  n %.5f  t %.4f um  %s\n", l.n, l.thickness, l.material.c_str());
    for (const Mode& m : p.modes) {
      std::printf("%s  n_eff %.6f%+.3ei  loss %.4g 1/cm  FWHP %.4f um, %.2f deg\n",
                  m.label.c_str(), m.neff.real(), m.neff.imag(), m.lossPerCm,
                  m.fwhpNear.value_or(0.0), m.fwhpFar.value_or(0.0));
      for (std::size_t i = 0; i < m.gamma.size(); ++i)
        std::printf("    Gamma(%d) %.4f\n", p.gammaLayers[i], m.gamma[i]);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s", e.what());
    return 1;
  }
  return 0;
}
