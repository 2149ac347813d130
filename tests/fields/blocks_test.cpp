// The near- and far-field block layouts of the ".nf" and ".ff" files, with
// and without the marker line, and the far-field angle column.
#include "fields/blocks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "common/complex.h"

namespace {

// What the writer puts into a fresh file.
template <typename Write>
std::string written(Write w) {
  std::FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  if (!f) return {};
  w(f);
  std::rewind(f);
  std::string text;
  int ch;
  while ((ch = std::fgetc(f)) != EOF) text.push_back(static_cast<char>(ch));
  std::fclose(f);
  return text;
}

// CRICKET and the marker line it puts before every block: only 1 marks.
struct Marker {
  int CRICKET;
  std::string line;
};
const Marker kMarkers[] = {{0, ""}, {1, "*\n"}, {2, ""}};

TEST(Blocks, NearFieldBlockLayout) {
  const std::array<double, 5> X{0.0, -1.5, 0.0, 0.125, 2.25};
  const std::array<Complex, 5> F{
      Complex{}, {0.5, -0.5}, {0.0, 0.0}, {-1.0, 0.0},
      {-1e-46, 0.0}};  // zero in single precision: phase 0, not 180
  const std::string block =
      "        XXFT\t       NFINT\t       PHASE\t      NFREAL\t      NFIMAG\n"
      " -1.5000E+00\t  5.0000E-01\t -4.5000E+01\t  5.0000E-01\t -5.0000E-01\n"
      "  0.0000E+00\t  0.0000E+00\t  0.0000E+00\t  0.0000E+00\t  0.0000E+00\n"
      "  1.2500E-01\t  1.0000E+00\t  1.8000E+02\t -1.0000E+00\t  0.0000E+00\n"
      "  2.2500E+00\t  1.0000E-92\t  0.0000E+00\t -1.0000E-46\t  0.0000E+00\n";
  for (const Marker& m : kMarkers) {
    SCOPED_TRACE(m.CRICKET);
    auto twoModes = [&](std::FILE* f) {
      nfBlock(f, m.CRICKET, 4, X, F);
      nfBlock(f, m.CRICKET, 4, X, F);
    };
    EXPECT_EQ(written(twoModes), m.line + block + m.line + block);
  }
  nfBlock(nullptr, 1, 4, X, F);  // a file that is not open is skipped
}

TEST(Blocks, FarFieldBlockLayoutAndAngles) {
  std::array<double, 8> theta{};
  ffAngle(7, 0.3, 0.1, theta);
  EXPECT_EQ(theta[4], 0.0);  // 2.8E-17 by addition, snapped to the axis
  const std::array<double, 8> field{0.0, 0.01, 0.25, 0.81, 1.0, 0.81, 0.25, 0.01};
  const std::array<double, 8> phase{0.0, -90.0, -45.0, 0.0, 0.0, 0.0, 45.0, 90.0};
  const std::string block =
      "       THETA\t      FFIELD\t     FFPHASE\n"
      " -3.0000E-01\t  1.0000E-02\t -9.0000E+01\n"
      " -2.0000E-01\t  2.5000E-01\t -4.5000E+01\n"
      " -1.0000E-01\t  8.1000E-01\t  0.0000E+00\n"
      "  0.0000E+00\t  1.0000E+00\t  0.0000E+00\n"
      "  1.0000E-01\t  8.1000E-01\t  0.0000E+00\n"
      "  2.0000E-01\t  2.5000E-01\t  4.5000E+01\n"
      "  3.0000E-01\t  1.0000E-02\t  9.0000E+01\n";
  for (const Marker& m : kMarkers) {
    SCOPED_TRACE(m.CRICKET);
    auto write = [&](std::FILE* f) { ffBlock(f, m.CRICKET, 7, theta, field, phase); };
    EXPECT_EQ(written(write), m.line + block);
  }
  ffBlock(nullptr, 1, 7, theta, field, phase);

  // A grid offset from the axis keeps its half steps.
  std::array<double, 6> offset{};
  ffAngle(5, 2.5, 1.0, offset);
  EXPECT_EQ(offset, (std::array<double, 6>{0.0, -2.5, -1.5, -0.5, 0.5, 1.5}));
}

}  // namespace
