"""The Python package's overhead: luntar98.solve of the 10-layer stack of
api_bench's BM_Solve10Layers, timed in a loop, next to that benchmark run
in the same invocation, in alternating rounds (the two figures and their
ratio, goal below 1.5):
with the field sampling refined until the widths settle (the default, /0)
and as the program sets it (width_tolerance=0, /1).

    /usr/bin/python3 bench/python_solve.py [BUILD_DIR]   (default build/release)

BUILD_DIR must hold bench/api_bench and python/luntar98 (an optimised build
with -DL98_BENCH=ON).
"""

import json
import pathlib
import statistics
import subprocess
import sys
import time

build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/release").resolve()
sys.path.insert(0, str(build / "python"))
import luntar98  # noqa: E402


def ten_layers():
    n = [3.2, 3.45, 3.3, 3.5, 3.25, 3.55, 3.35, 3.5, 3.3, 3.22]
    t = [0, 0.3, 0.2, 0.4, 0.5, 0.3, 0.6, 0.25, 0.4, 0]
    return luntar98.Stack([luntar98.Layer(n=a, thickness=b) for a, b in zip(n, t)],
                          wavelength=1.3, polarization="TE")


def python_us(width_tolerance, seconds):
    """Wall-clock and CPU time per solve, us."""
    stack = ten_layers()
    count, start, cpu = 0, time.perf_counter(), time.process_time()
    while time.perf_counter() - start < seconds:
        luntar98.solve(stack, near_field=True, far_field=True, width_tolerance=width_tolerance)
        count += 1
    return (1e6 * (time.perf_counter() - start) / count,
            1e6 * (time.process_time() - cpu) / count)


def cpp_us(seconds):
    """BM_Solve10Layers/R: (wall, CPU) per solve, us, by R."""
    out = subprocess.run([str(build / "bench" / "api_bench"), "--benchmark_filter=BM_Solve10Layers",
                          f"--benchmark_min_time={seconds}", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    got = {}
    for b in json.loads(out)["benchmarks"]:
        assert b["time_unit"] == "us"
        got[int(b["name"].split("/")[1])] = (b["real_time"], b["cpu_time"])
    return got


# Short rounds, C++ and Python in turn, so that a change of the machine's
# load falls on both; the medians of the rounds.
ROUNDS, SECONDS = 5, 1.0
assert len(luntar98.solve(ten_layers())) == 5
cpp, py = {0: [], 1: []}, {0: [], 1: []}
for _ in range(ROUNDS):
    for arg, t in cpp_us(SECONDS).items():
        cpp[arg].append(t)
    for arg, tol in ((0, 0.005), (1, 0.0)):
        py[arg].append(python_us(tol, SECONDS))


def median(values):
    return statistics.median(values)


for arg, tol in ((0, 0.005), (1, 0.0)):
    cw, cc = median([w for w, _ in cpp[arg]]), median([c for _, c in cpp[arg]])
    pw, pc = median([w for w, _ in py[arg]]), median([c for _, c in py[arg]])
    rw = median([p[0] / c[0] for p, c in zip(py[arg], cpp[arg])])
    rc = median([p[1] / c[1] for p, c in zip(py[arg], cpp[arg])])
    print(f"BM_Solve10Layers/{arg} (width tolerance {tol}), medians of {ROUNDS} rounds:")
    print(f"  C++ luntar98::solve    {cw:9.1f} us wall {cc:9.1f} us CPU")
    print(f"  Python luntar98.solve  {pw:9.1f} us wall {pc:9.1f} us CPU")
    print(f"  Python / C++           {rw:9.3f} wall {rc:9.3f} CPU")
