"""The Python package's overhead: luntar98.solve of the 10-layer stack of
api_bench's BM_Solve10Layers, timed in a loop, next to that benchmark run
in the same invocation (the two figures and their ratio, goal below 1.5):
with the field sampling refined until the widths settle (the default, /0)
and as the program sets it (width_tolerance=0, /1).

    /usr/bin/python3 bench/python_solve.py [BUILD_DIR]   (default build/release)

BUILD_DIR must hold bench/api_bench and python/luntar98 (an optimised build
with -DL98_BENCH=ON).
"""

import json
import pathlib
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


def python_us(width_tolerance, seconds=3.0):
    """Wall-clock and CPU time per solve, us, and the number of solves."""
    stack = ten_layers()
    assert len(luntar98.solve(stack)) == 5
    count, start, cpu = 0, time.perf_counter(), time.process_time()
    while time.perf_counter() - start < seconds:
        luntar98.solve(stack, width_tolerance=width_tolerance)
        count += 1
    return (1e6 * (time.perf_counter() - start) / count,
            1e6 * (time.process_time() - cpu) / count, count)


def cpp_us():
    out = subprocess.run([str(build / "bench" / "api_bench"), "--benchmark_filter=BM_Solve10Layers",
                          "--benchmark_min_time=3", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    got = {}
    for b in json.loads(out)["benchmarks"]:
        assert b["time_unit"] == "us"
        got[b["name"]] = (b["real_time"], b["cpu_time"], b["iterations"])
    return got


cpp = cpp_us()
for arg, tol in ((0, 0.005), (1, 0.0)):
    c, cc, ci = cpp[f"BM_Solve10Layers/{arg}"]
    p, pc, pi = python_us(tol)
    print(f"BM_Solve10Layers/{arg} (width tolerance {tol}):")
    print(f"  C++ luntar98::solve    {c:9.1f} us wall {cc:9.1f} us CPU  ({ci} solves)")
    print(f"  Python luntar98.solve  {p:9.1f} us wall {pc:9.1f} us CPU  ({pi} solves)")
    print(f"  Python / C++           {p / c:9.3f} wall {pc / cc:9.3f} CPU")
