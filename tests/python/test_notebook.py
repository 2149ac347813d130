"""What a notebook shows: modes, points, the modes solve() returns and an
evaluation as HTML tables with the numbers of the modes, and plot() drawing
the index staircase of the stack with each mode's intensity, checked
against a symmetric slab whose modes are known in closed form."""

import math
import os
import pathlib

import matplotlib

matplotlib.use("Agg")

import numpy as np

import luntar98

EXAMPLES = pathlib.Path(os.environ["L98_SOURCE_DIR"]) / "examples"


def slab(d=1.0):
    return luntar98.Stack([luntar98.Layer(n=3.4), luntar98.Layer(n=3.6, thickness=d),
                           luntar98.Layer(n=3.4)], wavelength=0.85, polarization="TE")


def te_index(order, n1=3.6, n2=3.4, d=1.0, wvl=0.85):
    """The effective index of TE mode `order` of the symmetric slab, by
    bisection on kappa d = order pi + 2 atan(gamma/kappa)."""
    k0 = 2 * math.pi / wvl
    lo, hi = n2 * (1 + 1e-15), n1 * (1 - 1e-15)
    for _ in range(200):
        n = (lo + hi) / 2
        kappa, gamma = k0 * math.sqrt(n1 * n1 - n * n), k0 * math.sqrt(n * n - n2 * n2)
        if kappa * d - order * math.pi - 2 * math.atan(gamma / kappa) > 0:
            lo = n
        else:
            hi = n
    return (lo + hi) / 2


def test_modes_points_and_evaluations_show_as_tables():
    modes = luntar98.solve(slab())
    assert isinstance(modes, luntar98.Modes) and isinstance(modes, list)
    table = modes._repr_html_()
    assert table.count("<tr>") == len(modes) + 1
    for m in modes:
        # Each row carries the label and n_eff to six decimals, the closed form's.
        assert f"<td>{m.label}</td><td>guided</td><td>{te_index(m.order):.6f}</td>" in table
    one = modes[0]._repr_html_()
    assert one.count("<tr>") == 2 and "TE0" in one and "(layer 2)" in one

    ev = luntar98.evaluate(EXAMPLES / "tlsweep.l98")
    page = ev._repr_html_()
    rows = sum(len(p.modes) for p in ev.points)
    assert page.count("<tr>") == min(rows, 50) + 1
    assert "TL(2) = 0.05" in page
    assert ev.points[0]._repr_html_().startswith("<p>Point 1: TL(2) = 0.05")


def test_plot_draws_the_stack_and_every_mode():
    stack = slab()
    modes = luntar98.solve(stack)
    ax = luntar98.plot(stack, modes)
    index = ax.get_lines()[0]
    x, n = index.get_xdata(), index.get_ydata()
    # A staircase: claddings out to half a micrometre, the core between 0 and 1.
    assert list(x) == [-0.5, 0.0, 0.0, 1.0, 1.0, 1.5]
    assert list(n) == [3.4, 3.4, 3.6, 3.6, 3.4, 3.4]
    curves = ax.intensity.get_lines()
    assert [c.get_label() for c in curves] == [m.label for m in modes]
    for c, m in zip(curves, modes):
        xi, yi = c.get_xdata(), c.get_ydata()
        assert abs(yi.max() - 1.0) < 1e-12
        # Mode m has m zeros in the core: m + 1 maxima, symmetric about its
        # middle; the fundamental's maximum is at the middle.
        peaks = [k for k in range(1, len(yi) - 1) if yi[k] > yi[k - 1] and yi[k] >= yi[k + 1]]
        assert len(peaks) == m.order + 1
        assert abs(xi[peaks[0]] + xi[peaks[-1]] - 1.0) < 0.01
    assert abs(curves[0].get_xdata()[np.argmax(curves[0].get_ydata())] - 0.5) < 0.01
    # Without modes, the stack is solved.
    assert len(luntar98.plot(stack).intensity.get_lines()) == len(modes)
