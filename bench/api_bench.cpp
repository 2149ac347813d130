// Timings of the library API: one solve of a slab cut into 1 to 998 layers
// with the defaults; one solve of a 10-layer stack (every guided mode with
// its near and far field and confinement factors, from the stack in to the
// record out), with the field sampling refined until the widths
// settle (the default, /0) and as the program sets it (/1), the figures
// bench/python_solve.py compares the Python package with; and a 2000-point
// grid of such stacks solved on 1 and 2 threads (solveAll, each thread its
// own state), and a deck sweeping them over 2000 wavelengths evaluated on
// 1 and 2 threads, wall-clock time; every mode of a 10-layer laser,
// guided only and with its leaky modes; the cost of the modes' derivatives.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "luntar98/luntar98.h"

namespace {

using namespace luntar98;

// Eight films between claddings of 3.2 and 3.22 at 1.3 um, TE: five
// guided modes. `scale` stretches the films (the sweep's variable).
Stack tenLayers(double scale = 1.0) {
  const double n[] = {3.2, 3.45, 3.3, 3.5, 3.25, 3.55, 3.35, 3.5, 3.3, 3.22};
  const double t[] = {0, 0.3, 0.2, 0.4, 0.5, 0.3, 0.6, 0.25, 0.4, 0};
  Stack s;
  s.wavelength = 1.3;
  for (int i = 0; i < 10; ++i) s.layers.push_back(Layer::index(n[i], scale * t[i]));
  return s;
}

// The benchmark's loop of solves of s with o, and the modes it found.
void timeSolves(benchmark::State& state, const Stack& s, const Options& o) {
  std::size_t modes = 0;
  for (auto _ : state) {
    const Point p = solve(s, o);
    modes = p.modes.size();
    benchmark::DoNotOptimize(p.modes.data());
  }
  state.counters["modes"] = static_cast<double>(modes);
}

void BM_Solve10Layers(benchmark::State& state) {
  const Stack s = tenLayers();
  Options o;
  o.nearField = o.farField = true;
  if (state.range(0) == 1) o.widthTolerance = 0.0;
  timeSolves(state, s, o);
}
BENCHMARK(BM_Solve10Layers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A solve with the defaults (every guided mode, exact confinement factors,
// no field samples) of a symmetric slab (N = 3: core 1 um of 3.6 in 3.4 at
// 0.85 um, three modes) and of that core cut into N - 2 equal layers: the
// cost per layer and mode. bench/python_vs_reference.py times the same
// slab from Python.
void BM_SolveSlab(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Stack s;
  s.wavelength = 0.85;
  s.layers.push_back(Layer::index(3.4));
  for (int i = 0; i < n - 2; ++i) s.layers.push_back(Layer::index(3.6, 1.0 / (n - 2)));
  s.layers.push_back(Layer::index(3.4));
  timeSolves(state, s, Options{});
}
BENCHMARK(BM_SolveSlab)->Arg(3)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Every mode of a 10-layer 980 nm laser, guided modes only (/0) and with
// every leaky mode below 1000 /cm (/1): an InGaAs well in an AlGaAs
// graded guide, claddings of Al0.3 (3.37) 1.5 um thick over a GaAs
// substrate (3.52), in air (/x0, the substrate below the cladding: the
// modes leak into it) or on a substrate of the cladding's index (/x1: the
// same guide's guided modes, and the leaky ones below the claddings).
Stack laser10(bool onGaAs) {
  const double n[] = {1.0, 3.52, 3.37, 3.42, 3.45, 3.6, 3.45, 3.42, 3.37, onGaAs ? 3.52 : 3.37};
  const double t[] = {0, 0.1, 1.5, 0.05, 0.1, 0.008, 0.1, 0.05, 1.5, 0};
  Stack s;
  s.wavelength = 0.98;
  for (int i = 0; i < 10; ++i) s.layers.push_back(Layer::index(n[i], t[i]));
  return s;
}

void BM_Laser10EveryMode(benchmark::State& state) {
  const Stack s = laser10(state.range(1) == 0);
  Options o;
  o.maxLoss = state.range(0) == 0 ? 0.0 : 1000.0;
  timeSolves(state, s, o);
}
BENCHMARK(BM_Laser10EveryMode)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// The derivatives of every mode (group index, dispersion, every layer's
// sensitivities) on top of a solve of the 10-layer stack: /0 the solve
// without them, /1 with them (the library's default).
void BM_Derivatives10Layers(benchmark::State& state) {
  Options o;
  o.derivatives = state.range(0) == 1;
  o.maxLoss = 0.0;
  timeSolves(state, tenLayers(), o);
}
BENCHMARK(BM_Derivatives10Layers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// CPU time of the whole process (every thread), s.
double processCpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
  return s(u.ru_utime) + s(u.ru_stime);
}

// 2000 points: the films scaled from 0.5 to 1.5, each solved with its
// near and far field in the program's sampling. The counter cpu_s is the
// CPU time of all threads per sweep: equal on 1 and 2 threads when the
// threads share no work and wait for no lock, whatever else the machine
// runs (the wall-clock ratio needs the two cores free).
void BM_Sweep2000(benchmark::State& state) {
  std::vector<Stack> grid;
  for (int i = 0; i < 2000; ++i) grid.push_back(tenLayers(0.5 + i / 2000.0));
  const int threads = static_cast<int>(state.range(0));
  Options o;
  o.nearField = o.farField = true;
  o.widthTolerance = 0.0;
  const double cpu = processCpu();
  for (auto _ : state) {
    const std::vector<Point> points = solveAll(grid, o, threads);
    benchmark::DoNotOptimize(points.data());
  }
  state.counters["cpu_s"] = (processCpu() - cpu) / static_cast<double>(state.iterations());
  state.counters["points_per_s"] =
      benchmark::Counter(2000.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sweep2000)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same ten layers as a deck swept over 2000 wavelengths under the
// complete search, near and far field of every mode sampled: evaluate on
// 1 and 2 threads (the points of one sweep shared out, written back in
// point order).
void BM_DeckSweep2000(benchmark::State& state) {
  const double n[] = {3.2, 3.45, 3.3, 3.5, 3.25, 3.55, 3.35, 3.5, 3.3, 3.22};
  const double t[] = {0, 0.3, 0.2, 0.4, 0.5, 0.3, 0.6, 0.25, 0.4, 0};
  std::string deck =
      "CASE KASE=1 MN=5 M0=-1 KGSS=4 FFPLT=1 DTHETA=1\nSTRUCT WVL=1.3\n"
      "LOOPZ1 ILZ='WVL' ZINC=0.0001 FINV=1.4999\n";
  for (int i = 0; i < 10; ++i)
    deck += "LAYER NREAL=" + std::to_string(n[i]) + " TL=" + std::to_string(t[i]) + "\n";
  deck += "END\n";
  const auto path = std::filesystem::temp_directory_path() /
                    ("l98-bench-" + std::to_string(::getpid()) + ".l98");
  std::ofstream(path) << deck;
  const int threads = static_cast<int>(state.range(0));
  std::size_t points = 0;
  const double cpu = processCpu();
  for (auto _ : state) {
    const Evaluation ev = evaluate(path.string(), true, threads);
    points = ev.points.size();
    benchmark::DoNotOptimize(ev.points.data());
  }
  std::filesystem::remove(path);
  state.counters["points"] = static_cast<double>(points);
  state.counters["cpu_s"] = (processCpu() - cpu) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DeckSweep2000)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
