"""luntar98.solve of every guided mode (max_loss=0, no field samples)
against the plain-Python solver of tests/python/reference_solver.py on
the same stacks, timed side by side in one invocation: a symmetric slab
(3 layers), a 10-layer guide, a 100-layer stack guiding over a hundred
modes and a 1000-layer one. Prints the time of a solve of each, their
ratio and the largest difference of the effective indices, and the time
of a solve with the defaults, which also finds every leaky mode below
1000 /cm (the reference finds none).

    /usr/bin/python3 bench/python_vs_reference.py [BUILD_DIR]   (default build/release)
"""

import math
import pathlib
import sys
import time

import numpy as np

root = pathlib.Path(__file__).resolve().parents[1]
build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/release").resolve()
sys.path.insert(0, str(build / "python"))
sys.path.insert(0, str(root / "tests" / "python"))
import luntar98  # noqa: E402
import reference_solver  # noqa: E402


def stack_of(n, t, wvl):
    return luntar98.Stack([luntar98.Layer(n=a, thickness=b) for a, b in zip(n, t)],
                          wavelength=wvl)


def random_stack(layers, seed, thick):
    rng = np.random.default_rng(seed)
    n = [3.2] + list(rng.uniform(3.25, 3.6, layers - 2)) + [3.21]
    t = [0.0] + list(rng.uniform(0.2 * thick, thick, layers - 2)) + [0.0]
    return n, t


CASES = {
    "3-layer slab": ([3.4, 3.6, 3.4], [0.0, 1.0, 0.0], 0.85),
    "10-layer guide": ([3.2, 3.45, 3.3, 3.5, 3.25, 3.55, 3.35, 3.5, 3.3, 3.22],
                       [0, 0.3, 0.2, 0.4, 0.5, 0.3, 0.6, 0.25, 0.4, 0], 1.3),
    "100 layers": (*random_stack(100, 100, 0.8), 1.3),
    "1000 layers": (*random_stack(1000, 1000, 0.04), 1.3),
}


def per_call(fn, seconds):
    """Seconds per call: the best of three runs of at least `seconds`."""
    best = math.inf
    for _ in range(3):
        count, start = 0, time.perf_counter()
        while True:
            fn()
            count += 1
            spent = time.perf_counter() - start
            if spent >= seconds:
                break
        best = min(best, spent / count)
    return best


print(f"{'stack':16s} {'modes':>5s} {'luntar98':>12s} {'reference':>12s} {'ratio':>8s} "
      f"{'max |dn|':>9s} {'with leaky':>12s}")
for name, (n, t, wvl) in CASES.items():
    stack = stack_of(n, t, wvl)
    got = [m.neff.real for m in luntar98.solve(stack, max_loss=0.0)]
    expected = reference_solver.modes(n, t, wvl)
    assert len(got) == len(expected), (name, len(got), len(expected))
    diff = max((abs(a - b) for a, b in zip(got, expected)), default=0.0)
    seconds = 0.5 if len(n) < 1000 else 0.0
    ours = per_call(lambda: luntar98.solve(stack, max_loss=0.0), seconds)
    theirs = per_call(lambda: reference_solver.modes(n, t, wvl), seconds)
    leaky = per_call(lambda: luntar98.solve(stack), seconds)
    print(f"{name:16s} {len(got):5d} {ours * 1e3:9.3f} ms {theirs * 1e3:9.3f} ms "
          f"{theirs / ours:7.1f}x {diff:9.1e} {leaky * 1e3:9.3f} ms")
