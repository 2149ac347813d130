// The near- and far-field blocks of the ".nf" and ".ff" files (see
// blocks.h).
#include "fields/blocks.h"

#include <cmath>
#include <initializer_list>

#include "common/consts.h"
#include "common/fmt.h"
#include "common/index.h"

namespace {

// One data row: the numbers in ES12.4, separated by a TAB.
void row(std::FILE* f, std::initializer_list<double> values) {
  ed::Line l;
  bool first = true;
  for (double v : values) {
    if (!first) l.A("\t");
    l.ES(v, 12, 4);
    first = false;
  }
  ed::put(f, l);
}

// The marker line "*" when CRICKET is 1, then the labels separated by a
// TAB, each A12.
void header(std::FILE* f, int CRICKET, std::initializer_list<const char*> labels) {
  if (CRICKET == 1) ed::put(f, "*");
  ed::Line l;
  bool first = true;
  for (const char* s : labels) {
    if (!first) l.A("\t");
    l.A(s, 12);
    first = false;
  }
  ed::put(f, l);
}

}  // namespace

void nfBlock(std::FILE* f, int CRICKET, int N, std::span<const double> XXFT,
             std::span<const Complex> FYXFT) {
  if (!f) return;
  header(f, CRICKET, {"XXFT", "NFINT", "PHASE", "NFREAL", "NFIMAG"});
  for (int I = 1; I <= N; ++I) {
    const auto i = at(I);
    const Complex F = FYXFT[i];
    const double NFINT = F.real() * F.real() + F.imag() * F.imag();
    const bool zero = float(F.real()) == 0.0f && float(F.imag()) == 0.0f;
    const double PHASE = zero ? 0.0 : std::atan2(F.imag(), F.real()) * k98::RTODEG;
    row(f, {XXFT[i], NFINT, PHASE, F.real(), F.imag()});
  }
}

void ffBlock(std::FILE* f, int CRICKET, int NTOTAL, std::span<const double> THETAA,
             std::span<const double> FFIELD, std::span<const double> FFPHAS) {
  if (!f) return;
  header(f, CRICKET, {"THETA", "FFIELD", "FFPHASE"});
  for (int I = 1; I <= NTOTAL; ++I) {
    const auto i = at(I);
    row(f, {THETAA[i], FFIELD[i], FFPHAS[i]});
  }
}

void ffAngle(int NTOTAL, double THETAX, double DTHETA, std::span<double> THETAA) {
  double THETA = -THETAX;
  for (int I = 1; I <= NTOTAL; ++I) {
    if (std::fabs(THETA) < DTHETA * 0.0001) THETA = 0.0;
    THETAA[at(I)] = THETA;
    THETA += DTHETA;
  }
}
