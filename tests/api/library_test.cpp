// The library API against physics and published values: the symmetric
// slab's modes, confinement factors and near-field widths from its
// closed-form relations (solved here by bisection), the published
// five-layer guide, a deck read into a stack against the same stack built
// by hand and against the deck's own evaluation, the deck numbers the
// stack is written with, solves on several threads against one thread,
// and the faults a caller gets back.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/stackdeck.h"
#include "deck/scan.h"
#include "api/slab.h"
#include "luntar98/luntar98.h"

namespace {

using namespace luntar98;
using t98::Slab;

// The root finder stops on a step of EPS1 = 1E-8 in QZ.
constexpr double kRoot = 1e-8;
// The library's confinement factors are integrated exactly: a Gauss rule
// far beyond rounding in the layers, closed forms in the claddings.
constexpr double kGamma = 1e-12;
// The widths are refined until they change by less than 0.5 %.
constexpr double kWidth = 0.01;
// Published effective indices carry six decimals.
constexpr double kQuoted = 1e-6;
// A deck value written with 15 significant digits.
constexpr double kDeckDigits = 1e-14;

const std::string kExamples = std::string(L98_SOURCE_DIR) + "/examples/";

TEST(Library, SymmetricSlabModesAgainstTheClosedForm) {
  const Slab slabs[] = {
      {3.6, 3.4, 0.3, 0.85, Polarisation::TE},  {3.6, 3.4, 0.3, 0.85, Polarisation::TM},
      {3.6, 3.4, 2.0, 0.85, Polarisation::TE},  {3.6, 3.4, 2.0, 0.85, Polarisation::TM},
      {1.6, 1.5, 6.0, 1.3, Polarisation::TE},   {1.5, 1.0, 1.2, 0.6328, Polarisation::TM},
      // More than the deck's ten modes.
      {3.6, 3.4, 8.0, 0.85, Polarisation::TE},  {3.6, 3.4, 8.0, 0.85, Polarisation::TM},
  };
  for (const Slab& s : slabs) {
    SCOPED_TRACE(testing::Message() << "core " << s.n1 << " d " << s.d << " in " << s.n2
                                    << (s.pol == Polarisation::TE ? " TE" : " TM"));
    Point p = solve(s.stack());
    int guided = 0;
    while (!std::isnan(s.neff(guided))) ++guided;
    // The leaky modes after the guided ones lie below the claddings' index.
    for (const Mode& m : p.modes) {
      if (m.kind == "leaky") {
        EXPECT_LT(m.neff.real(), s.n2) << m.label;
      }
    }
    std::erase_if(p.modes, [](const Mode& m) { return m.kind != "guided"; });
    ASSERT_EQ(static_cast<int>(p.modes.size()), guided);
    ASSERT_EQ(p.gammaLayers, (std::vector<int>{1, 2, 3}));
    for (const Mode& m : p.modes) {
      const double ne = s.neff(m.order);
      EXPECT_TRUE(m.converged) << m.label;
      EXPECT_NEAR(m.neff.real(), ne, kRoot) << m.label;
      EXPECT_NEAR(m.qz.real(), ne * ne, 2 * kRoot) << m.label;
      EXPECT_NEAR(m.neff.imag(), 0.0, 1e-12) << m.label;
      if (s.pol == Polarisation::TE) {
        EXPECT_NEAR(m.gamma[1], s.coreShareTE(m.order, ne), kGamma) << m.label;
      }
      EXPECT_NEAR(m.gamma[0], m.gamma[2], kGamma) << m.label << ": symmetric tails";
      EXPECT_NEAR(m.gamma[0] + m.gamma[1] + m.gamma[2], 1.0, kGamma) << m.label;
      EXPECT_TRUE(m.nearX.empty() && m.farTheta.empty()) << m.label << ": sampled unasked";
      EXPECT_EQ(m.label, (s.pol == Polarisation::TE ? "TE" : "TM") + std::to_string(m.order));
    }
    if (guided > 10) continue;
    // Sampled fields, when asked for, come from the deck's evaluation.
    Options sampled;
    sampled.nearField = sampled.farField = true;
    const Point f = solve(s.stack(), sampled);
    ASSERT_EQ(f.modes.size(), p.modes.size());
    for (std::size_t i = 0; i < f.modes.size(); ++i) {
      const Mode& m = f.modes[i];
      EXPECT_NEAR(m.neff.real(), p.modes[i].neff.real(), kRoot) << m.label;
      ASSERT_FALSE(m.nearX.empty()) << m.label;
      EXPECT_EQ(m.nearX.size(), m.nearE.size());
      ASSERT_FALSE(m.farTheta.empty()) << m.label;
      EXPECT_EQ(m.farTheta.size(), m.farIntensity.size());
      for (std::size_t L = 0; L < 3; ++L) EXPECT_NEAR(m.gamma[L], p.modes[i].gamma[L], kGamma);
    }
    if (s.pol == Polarisation::TE) {
      ASSERT_TRUE(f.modes[0].fwhpNear);
      EXPECT_NEAR(*f.modes[0].fwhpNear / s.fwhpTE0(f.modes[0].neff.real()), 1.0, kWidth);
    }
  }
}

// A small uniform loss a (1/um), an imaginary index a/k0 in every layer,
// moves each TE mode by the first-order perturbation: Im QZ = sum over the
// layers of Gamma_i 2 n_i a/k0, and the modal power loss 2 k0 Im n_eff
// follows from it.
TEST(Library, UniformLossGivesTheModalLossOfTheLayers) {
  const Slab s{3.6, 3.4, 1.0, 0.85, Polarisation::TE};
  Stack stack = s.stack();
  const double a = 1e-3;
  for (Layer& l : stack.layers) l.loss = a;
  const Point p = solve(stack);
  ASSERT_GE(p.modes.size(), 2u);
  const double kappa = a / s.k0();
  for (const Mode& m : p.modes) {
    EXPECT_NEAR(m.neff.real(), s.neff(m.order), 1e-6) << m.label;
    double imQz = 0.0;
    for (int i = 0; i < 3; ++i) imQz += m.gamma[i] * 2.0 * p.layers[i].n * kappa;
    EXPECT_NEAR(m.qz.imag() / imQz, 1.0, 2 * kGamma) << m.label;
    const double alpha = 2.0 * s.k0() * imQz / (2.0 * m.neff.real()) * 1e4;  // 1/cm
    EXPECT_NEAR(m.lossPerCm / alpha, 1.0, 2 * kGamma) << m.label;
    EXPECT_NEAR(m.lossDbPerCm / m.lossPerCm, 10.0 / std::log(10.0), 1e-12) << m.label;
  }
}

// A lossy core: every root solves the complex phase condition of its order
// (solved here by Newton's method from the lossless root) to the roundings
// of QZ. A TM slab: the core's share is its share of the power flux, the
// integral of |H|^2 weighted by 1/n^2 in each layer.
TEST(Library, LossyRootsAndTMSharesToTheLastDigit) {
  const Slab s{3.6, 3.4, 1.0, 0.85, Polarisation::TE};
  Stack lossy = s.stack();
  lossy.layers[1].loss = 0.02;  // 1/um
  const Point p = solve(lossy);
  ASSERT_GE(p.modes.size(), 2u);
  const double k0 = s.k0();
  const std::complex<double> core = std::pow(std::complex<double>(s.n1, 0.02 / k0), 2);
  const double clad = s.n2 * s.n2;
  for (const Mode& m : p.modes) {
    auto f = [&](std::complex<double> qz) {
      const auto kappa = k0 * std::sqrt(core - qz), gamma = k0 * std::sqrt(qz - clad);
      return kappa * s.d - m.order * std::numbers::pi - 2.0 * std::atan(gamma / kappa);
    };
    std::complex<double> qz = std::pow(s.neff(m.order), 2);
    for (int i = 0; i < 40; ++i) {
      const double h = 1e-6;
      qz -= f(qz) / ((f(qz + h) - f(qz - h)) / (2.0 * h));
    }
    EXPECT_LE(std::abs(m.qz - qz), 1e-12 * std::abs(qz)) << m.label << " against " << qz;
    EXPECT_GT(m.qz.imag(), 0.0) << m.label << ": a lossy core damps the mode";
  }

  const Slab tm{3.6, 3.4, 0.3, 0.85, Polarisation::TM};
  const Point q = solve(tm.stack());
  ASSERT_EQ(q.modes.size(), 1u);
  const double ne = q.modes[0].neff.real(), k = tm.kappa(ne), a = tm.d / 2.0;
  const double in = (a + std::sin(2.0 * k * a) / (2.0 * k)) / (tm.n1 * tm.n1);
  const double out = std::pow(std::cos(k * a), 2) / tm.gamma(ne) / (tm.n2 * tm.n2);
  EXPECT_NEAR(q.modes[0].gamma[1], in / (in + out), kGamma);
  EXPECT_NEAR(q.modes[0].gamma[0] + q.modes[0].gamma[1] + q.modes[0].gamma[2], 1.0, kGamma);
}

// Cover 1.0, four 0.5 um films, substrate 1.50 at 0.6328 um.
TEST(Library, PublishedFiveLayerGuide) {
  struct {
    Polarisation pol;
    std::vector<double> neff;
  } const cases[] = {
      {Polarisation::TE, {1.622729, 1.605276, 1.557136, 1.503587}},
      {Polarisation::TM, {1.620031, 1.594788, 1.554981, 1.501818}},
  };
  for (const auto& c : cases) {
    Stack s;
    s.wavelength = 0.6328;
    s.polarisation = c.pol;
    const double n[] = {1.0, 1.66, 1.53, 1.60, 1.66, 1.50};
    const double t[] = {0, 0.5, 0.5, 0.5, 0.5, 0};
    for (int i = 0; i < 6; ++i) s.layers.push_back(Layer::index(n[i], t[i]));
    const Point p = solve(s);
    ASSERT_EQ(p.modes.size(), c.neff.size());
    for (std::size_t m = 0; m < c.neff.size(); ++m) {
      EXPECT_EQ(p.modes[m].order, static_cast<int>(m));
      EXPECT_NEAR(p.modes[m].neff.real(), c.neff[m], kQuoted) << p.modes[m].label;
    }
  }
}

// The same guide three ways: a deck read into a stack, the stack built by
// hand, and the deck evaluated whole (its own complete search). A deck is
// read in full precision unless asked otherwise, so all three agree to the
// roundings; the single-precision reading moves n_eff by about 1e-7.
TEST(Library, DeckReadStackEqualsStackBuiltByHand) {
  Stack hand;
  hand.wavelength = 0.98;
  hand.layers = {Layer::index(3.2), Layer::index(3.45, 0.8), Layer::index(3.6, 0.01),
                 Layer::index(3.45, 0.8), Layer::index(3.2)};
  const Stack read = Stack::fromDeck(kExamples + "allmodes.l98");
  ASSERT_EQ(read.layers.size(), hand.layers.size());
  EXPECT_EQ(read.wavelength, hand.wavelength);
  EXPECT_EQ(read.polarisation, Polarisation::TE);
  for (std::size_t i = 0; i < hand.layers.size(); ++i) {
    EXPECT_EQ(read.layers[i].n, hand.layers[i].n) << "layer " << i + 1;
    EXPECT_EQ(read.layers[i].thickness, hand.layers[i].thickness) << "layer " << i + 1;
  }
  const Point a = solve(read), b = solve(hand);
  const Evaluation whole = evaluate(kExamples + "allmodes.l98");
  const Evaluation single = evaluate(kExamples + "allmodes.l98", false);
  ASSERT_EQ(whole.points.size(), 1u);
  ASSERT_EQ(single.points.size(), 1u);
  EXPECT_EQ(whole.points[0].wavelength, 0.98);
  const auto& c = whole.points[0].modes;
  const auto& d = single.points[0].modes;
  ASSERT_EQ(a.modes.size(), 5u);
  ASSERT_EQ(b.modes.size(), 5u);
  ASSERT_EQ(c.size(), 5u);
  ASSERT_EQ(d.size(), 5u);
  for (std::size_t m = 0; m < 5; ++m) {
    EXPECT_EQ(a.modes[m].qz, b.modes[m].qz) << m;
    EXPECT_NEAR(std::abs(c[m].neff - b.modes[m].neff), 0.0, 1e-13) << m;
    EXPECT_GT(std::abs(d[m].neff - b.modes[m].neff), 1e-9) << m;
  }
  // The five QZ the deck's comment quotes.
  const double quoted[] = {11.8445, 11.6247, 11.2957, 10.8282, 10.3244};
  for (std::size_t m = 0; m < 5; ++m) EXPECT_NEAR(b.modes[m].qz.real(), quoted[m], 5e-5);
}

// Layers from material models: the deck's compositions give the same
// indices and modes as the stack built from the compositions.
TEST(Library, MaterialLayersFromADeckAndFromCompositions) {
  const Stack read = Stack::fromDeck(kExamples + "ingaasp.l98");
  Stack hand;
  hand.wavelength = 1.3;
  for (double y : {0.0, 0.33, 0.60, 0.33, 0.0})
    hand.layers.push_back(Layer::model(1, 0.0, y, y == 0.0 ? 0.0 : 0.1));
  ASSERT_EQ(read.layers.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    ASSERT_TRUE(read.layers[i].matsys) << i;
    EXPECT_EQ(*read.layers[i].matsys, 1.0);
    EXPECT_EQ(read.layers[i].y, hand.layers[i].y);
    EXPECT_EQ(read.layers[i].material, "InGaAsP");
  }
  const Point a = solve(read), b = solve(hand);
  ASSERT_EQ(a.modes.size(), 1u);
  ASSERT_EQ(b.modes.size(), 1u);
  EXPECT_EQ(a.modes[0].qz, b.modes[0].qz);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(a.layers[i].n, b.layers[i].n);
  // The indices and the answer the deck's comment gives.
  EXPECT_NEAR(b.layers[0].n, 3.2008, 5e-5);
  EXPECT_NEAR(b.layers[2].n, 3.5576, 5e-5);
  EXPECT_NEAR(b.modes[0].neff.real(), 3.2951, 5e-5);
  EXPECT_NEAR(b.modes[0].gamma[2], 0.261, 5e-4);
}

// Every value of a stack goes through a deck card: it must read back.
TEST(Library, DeckNumbersReadBack) {
  const double values[] = {0.83, 3.6, 0.0, -1.0, 1e-5, -2.5e-7, 1.0 / 3.0, 123456.789,
                           1e20, 3.5999999046325684, 6.02214076e23, 9.9e-99};
  for (double v : values) {
    const std::string s = api::deckNum(v);
    Text72 line("X=" + s);
    int pos = 1;
    double got = 0.0;
    Text<10> text;
    ASSERT_EQ(VALU(line, pos, got, text, true), kValuOk) << s;
    EXPECT_NEAR(got, v, std::abs(v) * kDeckDigits) << s;
  }
  for (double v : {std::nan(""), HUGE_VAL, 1e200, 1e-200})
    EXPECT_THROW(api::deckNum(v), std::invalid_argument) << v;
}

TEST(Library, SolvesOnSeveralThreadsEqualOneByOne) {
  std::vector<Stack> stacks;
  for (int i = 0; i < 12; ++i) {
    Slab s{3.6, 3.4, 0.2 + 0.15 * i, 0.85, i % 2 ? Polarisation::TM : Polarisation::TE};
    stacks.push_back(s.stack());
  }
  const std::vector<Point> parallel = solveAll(stacks, {}, 3);
  ASSERT_EQ(parallel.size(), stacks.size());
  for (std::size_t i = 0; i < stacks.size(); ++i) {
    const Point one = solve(stacks[i]);
    ASSERT_EQ(parallel[i].modes.size(), one.modes.size()) << i;
    for (std::size_t m = 0; m < one.modes.size(); ++m) {
      EXPECT_EQ(parallel[i].modes[m].qz, one.modes[m].qz) << i;
      EXPECT_EQ(parallel[i].modes[m].nearE, one.modes[m].nearE) << i;
      EXPECT_EQ(parallel[i].modes[m].farIntensity, one.modes[m].farIntensity) << i;
    }
  }
}

// The claddings are semi-infinite: the thickness a deck gives them is read
// by nothing, and the results carry none (0), whatever the deck wrote.
TEST(Library, CladdingsHaveNoThickness) {
  const auto dir = std::filesystem::temp_directory_path() / "l98_api_clad";
  std::filesystem::create_directories(dir);
  const std::string deck = (dir / "clad.l98").string();
  std::ofstream(deck) << "CASE MN=1 KGSS=4 M0=-1\nSTRUCT WVL=0.85\nLAYER NREAL=3.4 TL=1.0\n"
                         "LAYER NREAL=3.6 TL=0.2\nLAYER NREAL=3.4 TL=0.41\nEND\n";
  const Stack read = Stack::fromDeck(deck);
  const Evaluation ev = evaluate(deck);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(ev.points.size(), 1u);
  for (const auto& layers : {read.layers, ev.points[0].layers}) {
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].thickness, 0.0);
    EXPECT_EQ(layers[1].thickness, 0.2);
    EXPECT_EQ(layers[2].thickness, 0.0);
  }
}

TEST(Library, DeckFaultsAreLocated) {
  const auto dir = std::filesystem::temp_directory_path() / "l98_api_test";
  std::filesystem::create_directories(dir);
  const std::string deck = (dir / "bad.l98").string();
  std::ofstream(deck) << "! a misspelt keyword\nCASE MN=1\nLAYER  NRAEL=3.4 TL=0.0\nEND\n";
  try {
    evaluate(deck);
    FAIL() << "no fault";
  } catch (const DeckError& e) {
    EXPECT_EQ(e.file, deck);
    EXPECT_EQ(e.line, 3);
    EXPECT_EQ(e.column, 8);
    EXPECT_EQ(e.hint, "NREAL");
    EXPECT_EQ(std::string(e.what()),
              deck + ":3:8: unknown keyword NRAEL on LAYER card; did you mean NREAL?\n"
                     "LAYER  NRAEL=3.4 TL=0.0\n       ^\n");
  }
  EXPECT_THROW(Stack::fromDeck(deck), DeckError);
  EXPECT_THROW(evaluate((dir / "none.l98").string()), DeckError);
  std::filesystem::remove_all(dir);
}

TEST(Library, StacksTheProgramCannotTake) {
  const Slab s{3.6, 3.4, 0.3, 0.85, Polarisation::TE};
  Options sampled;
  sampled.nearField = true;
  sampled.modes = 11;
  struct {
    const char* what;
    Stack stack;
    Options options;
    const char* message;  // part of the message
  } cases[] = {
      {"no layers", Stack{}, {}, "at least two layers"},
      {"a material system that does not exist", s.stack(), {}, "layer 2: no material system 0.5"},
      {"a composition outside the model", s.stack(), {}, "layer 3: Al(X)Ga(1-X)As gives no index"},
      {"a wavelength that is no number", s.stack(), {}, "wavelength nan"},
      {"a negative thickness", s.stack(), {}, "layer 2: thickness -0.29999"},
      {"an index that is not positive", s.stack(), {}, "layer 1: index n = 0"},
      {"eleven sampled modes", s.stack(), sampled, "at most 100 layers and 10 modes"},
  };
  cases[1].stack.layers[1] = Layer::model(0.5, 0.2, 0.0, 0.3);
  cases[2].stack.layers[2] = Layer::model(0.0, 0.0, 0.0);  // GaAs above its gap
  cases[3].stack.wavelength = std::nan("");
  cases[4].stack.layers[1].thickness = -0.3;
  cases[5].stack.layers[0].n = 0.0;
  for (const auto& c : cases) {
    try {
      solve(c.stack, c.options);
      ADD_FAILURE() << c.what << ": no fault";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}

}  // namespace
