"""Guided and leaky modes of multilayer planar optical waveguides.

    import luntar98
    stack = luntar98.Stack([luntar98.Layer(n=3.4),
                            luntar98.Layer(n=3.6, thickness=0.3),
                            luntar98.Layer(n=3.4)])
    for mode in luntar98.solve(stack, wavelength=0.85, polarization="TE"):
        print(mode.label, mode.neff, mode.gamma)

Units: lengths and the wavelength in micrometres, layer loss in 1/um (the
deck's NLOSS), modal loss in 1/cm and dB/cm, angles in degrees.

solve() finds every guided mode of a stack (the complete mode search),
evaluate() runs a deck as the batch command does, sweep() solves a stack
function over a grid on the local cores or on a Dask cluster. The
computation runs in compiled code with the GIL released, each call on a
state of its own, so Python threads run solves in parallel.

In a notebook a mode, a point, the modes solve() returns and an evaluation
show themselves as tables, and plot(stack, modes) draws the index profile
with the modes' intensities (matplotlib).
"""

from __future__ import annotations

import dataclasses
import html
import math
import os
import warnings
from typing import Any, Callable, Iterable, Sequence

import numpy as np

from ._core import DeckError, EvaluationError, Layer, Mode, Point, Stack
from . import _core

__all__ = ["Layer", "Stack", "Mode", "Modes", "Point", "Evaluation", "DeckError",
           "EvaluationError", "solve", "evaluate", "sweep", "plot"]


# ---- tables for notebooks ----------------------------------------------

# Rows of a table in a notebook: a long sweep stays in records().
_TABLE_ROWS = 50


def _cell(v, digits: int) -> str:
    if v is None or (isinstance(v, float) and math.isnan(v)):
        return ""
    return f"{v:.{digits}f}"


def _strongest(mode: Mode) -> str:
    """The layer that holds the most light and its confinement factor."""
    if not mode.converged or len(mode.gamma) == 0 or np.all(np.isnan(mode.gamma)):
        return ""
    k = int(np.nanargmax(mode.gamma))
    return f"{mode.gamma[k]:.4f} (layer {mode.gamma_layers[k]})"


def _mode_row(mode: Mode, lead: str = "") -> str:
    ok = mode.converged
    into = {"both": "both"}.get(mode.leaks_into, f"the {mode.leaks_into}")
    kind = mode.kind if not mode.leaks_into else f"leaky into {into}"
    cells = [html.escape(mode.label),
             html.escape(kind if ok else ""),
             _cell(mode.neff.real if ok else None, 6),
             _cell(mode.loss_per_cm if ok else None, 3),
             _strongest(mode),
             _cell(mode.fwhp_near if ok else None, 4),
             _cell(mode.fwhp_far if ok else None, 2),
             html.escape(mode.status)]
    return "<tr>" + lead + "".join(f"<td>{c}</td>" for c in cells) + "</tr>"


_MODE_HEAD = ("<th>mode</th><th>kind</th><th>n<sub>eff</sub></th><th>loss (1/cm)</th>"
              "<th>largest &Gamma;</th><th>FWHP near (&micro;m)</th>"
              "<th>FWHP far (deg)</th><th>status</th>")


def _table(head: str, rows: list[str], more: int) -> str:
    note = f"<p>and {more} more rows: records() has them all</p>" if more > 0 else ""
    return ("<table><thead><tr>" + head + "</tr></thead><tbody>" + "".join(rows)
            + "</tbody></table>" + note)


def _modes_html(modes: Sequence[Mode]) -> str:
    rows = [_mode_row(m) for m in modes[:_TABLE_ROWS]]
    return _table(_MODE_HEAD, rows, len(modes) - len(rows))


def _point_html(point: Point) -> str:
    swept = ", ".join(f"{k} = {v}" for k, v in point.swept.items())
    title = (f"<p>Point {point.index}{': ' + html.escape(swept) if swept else ''}, "
             f"&lambda; = {point.wavelength:g} &micro;m, {point.polarization}</p>")
    return title + _modes_html(point.modes)


Mode._repr_html_ = lambda self: _modes_html([self])
Point._repr_html_ = _point_html


class Modes(list):
    """The modes solve() returns: a list that shows itself as a table in a
    notebook."""

    def _repr_html_(self) -> str:
        return _modes_html(self)


@dataclasses.dataclass
class Evaluation:
    """The results of a deck: points in sweep order, and the deck's warnings.

    Arrays over the points (axis 0) and slots (axis 1, NaN where a slot
    holds no converged mode): neff, qz, loss_per_cm, fwhp_near (um),
    fwhp_far (deg); gamma has a third axis over gamma_layers. wavelength
    and each swept value (swept[label]) are arrays over the points.
    records() gives one dict per point and slot with the columns of the
    batch run's PREFIX.modes.csv: pandas.DataFrame(ev.records()).
    """
    points: list[Point]
    warnings: list[str]

    def _repr_html_(self) -> str:
        rows = []
        for p in self.points:
            swept = html.escape(", ".join(f"{k} = {v}" for k, v in p.swept.items()))
            rows += [_mode_row(m, f"<td>{p.index}</td><td>{swept}</td>") for m in p.modes]
        shown = rows[:_TABLE_ROWS]
        warnings = "".join(f"<p>{html.escape(w)}</p>" for w in self.warnings)
        return (_table("<th>point</th><th>swept</th>" + _MODE_HEAD, shown,
                       len(rows) - len(shown)) + warnings)

    def _slots(self) -> int:
        return max((len(p.modes) for p in self.points), default=0)

    def _table(self, value: Callable[[Mode], Any], dtype=float) -> np.ndarray:
        out = np.full((len(self.points), self._slots()), np.nan, dtype=dtype)
        for i, p in enumerate(self.points):
            for j, m in enumerate(p.modes):
                if m.converged:
                    v = value(m)
                    out[i, j] = np.nan if v is None else v
        return out

    @property
    def neff(self) -> np.ndarray:
        return self._table(lambda m: m.neff, complex)

    @property
    def qz(self) -> np.ndarray:
        return self._table(lambda m: m.qz, complex)

    @property
    def loss_per_cm(self) -> np.ndarray:
        return self._table(lambda m: m.loss_per_cm)

    @property
    def fwhp_near(self) -> np.ndarray:
        return self._table(lambda m: m.fwhp_near)

    @property
    def fwhp_far(self) -> np.ndarray:
        return self._table(lambda m: m.fwhp_far)

    @property
    def gamma_layers(self) -> list[int]:
        return sorted({L for p in self.points for L in p.gamma_layers})

    @property
    def gamma(self) -> np.ndarray:
        layers = self.gamma_layers
        out = np.full((len(self.points), self._slots(), len(layers)), np.nan)
        for i, p in enumerate(self.points):
            columns = [layers.index(L) for L in p.gamma_layers]
            for j, m in enumerate(p.modes):
                if m.converged:
                    gamma = m.gamma
                    for k, c in enumerate(columns):
                        out[i, j, c] = gamma[k]
        return out

    @property
    def wavelength(self) -> np.ndarray:
        return np.array([p.wavelength for p in self.points])

    @property
    def swept(self) -> dict[str, np.ndarray]:
        swept = [p.swept for p in self.points]
        labels = list(dict.fromkeys(k for s in swept for k in s))
        return {k: np.array([s.get(k, np.nan) for s in swept]) for k in labels}

    def records(self) -> list[dict]:
        labels = list(self.swept)
        layers = self.gamma_layers
        rows = []
        for p in self.points:
            swept, gamma_layers = p.swept, p.gamma_layers
            for m in p.modes:
                ok = m.converged
                r = {"point": p.index}
                r.update({k: swept.get(k) for k in labels})
                r.update({
                    "wavelength_um": p.wavelength, "slot": m.slot, "mode_order": m.order,
                    "polarisation": p.polarization, "label": m.label, "status": m.status,
                    "kind": m.kind if ok else None, "leaks_into": m.leaks_into,
                    "km": m.km,
                    "neff_re": m.neff.real if ok else None,
                    "neff_im": m.neff.imag if ok else None,
                    "qz_re": m.qz.real if ok else None,
                    "qz_im": m.qz.imag if ok else None,
                    "alpha_1_per_cm": m.loss_per_cm if ok else None,
                    "alpha_db_per_cm": m.loss_db_per_cm if ok else None,
                    "phm_re": m.phm.real if ok else None,
                    "phm_im": m.phm.imag if ok else None,
                })
                for L in layers:
                    g = None
                    if ok and L in gamma_layers:
                        v = m.gamma[gamma_layers.index(L)]
                        g = None if math.isnan(v) else float(v)
                    r[f"gamma_{L}"] = g
                r["fwhp_near_um"] = m.fwhp_near
                r["fwhp_far_deg"] = m.fwhp_far
                for key, v in (("group_index", m.group_index), ("gvd_ps2_per_km", m.gvd),
                               ("d_ps_per_nm_km", m.dispersion)):
                    r[key] = v.real if v is not None else None
                rows.append(r)
        return rows


def _options(modes, near_field, far_field, theta_max, theta_step, nbarff, width_tolerance,
             all_gamma, max_loss) -> dict:
    if isinstance(modes, str):
        if modes != "all":
            raise ValueError(f'modes must be "all" or a count of at least 1, not {modes!r}')
        modes = 0
    elif int(modes) < 1:
        raise ValueError(f'modes must be "all" or a count of at least 1, not {modes!r}')
    if not float(max_loss) >= 0.0:
        raise ValueError(f"max_loss must be 0 (guided modes only) or a loss in 1/cm, not {max_loss!r}")
    return dict(modes=int(modes), near_field=near_field, far_field=far_field,
                theta_max=theta_max, theta_step=theta_step, nbarff=nbarff,
                width_tolerance=width_tolerance, all_gamma=all_gamma, max_loss=float(max_loss))


def _with(stack: Stack, wavelength, polarization) -> Stack:
    if wavelength is None and polarization is None:
        return stack
    s = Stack(stack.layers, stack.wavelength, stack.polarization)
    s.boundary = stack.boundary
    if wavelength is not None:
        s.wavelength = wavelength
    if polarization is not None:
        s.polarization = polarization
    return s


def solve(stack: Stack, wavelength: float | None = None, polarization: str | None = None,
          modes: int | str = "all", *, near_field: bool = False, far_field: bool = False,
          theta_max: float = 90.0, theta_step: float = 0.5, nbarff: float = 3.45,
          width_tolerance: float = 0.005, all_gamma: bool = True,
          max_loss: float = 1000.0) -> list[Mode]:
    """Every mode of a stack: the guided ones, lowest order first, then the
    leaky ones by decreasing Re n_eff (mode.kind says which).

    The search runs on the stack itself: any number of layers, layers of
    any complex index (metals too: surface plasmons in TM), every guided
    mode, every leaky mode within max_loss, exact confinement factors;
    mode.field(x) gives a mode's field wherever it is wanted. A result
    without any mode comes with a warning that says why.

    wavelength      free-space wavelength in um (default: the stack's)
    polarization    "TE" or "TM" (default: the stack's)
    modes           "all" (every guided mode) or how many of the lowest
                    orders; orders the stack does not guide are left out
    near_field, far_field
                    also sample the near field / compute the far field (the
                    far field needs the near field) and their widths, as the
                    batch run does (at most 100 layers and 10 modes)
    theta_max, theta_step
                    far-field angles -theta_max..theta_max in steps, deg
    nbarff          the index inside the facet in the far field's obliquity
                    factor g(t) = 2 cos(t) (S + B) / (cos(t) + S),
                    S = sqrt(nbarff**2 - sin(t)**2),
                    B = Re(n_eff/(KO nbarff)), KO = 2 pi/wavelength
                    (the deck's NBARFF, default 3.45; the help's page
                    "THE FAR FIELD"): give the guide's index
    width_tolerance refine the field sampling until both widths change by
                    less than this (relative); 0 keeps the program's
    all_gamma       a confinement factor for every layer
    max_loss        leaky modes (n_eff below a cladding's index, radiating
                    into it) whose modal loss is at most this, 1/cm; 0 for
                    guided modes only

    Raises ValueError for a stack the program cannot take (the message
    names the layer) and EvaluationError (closed boundaries, or modes that
    could not be counted: the message says why).
    """
    o = _options(modes, near_field, far_field, theta_max, theta_step, nbarff,
                 width_tolerance, all_gamma, max_loss)
    s = _with(stack, wavelength, polarization)
    found = Modes(_core.solve(s, **o))
    if not found:
        warnings.warn(_nothing_found(s, o["max_loss"]), stacklevel=2)
    return found


def _nothing_found(stack: Stack, max_loss: float) -> str:
    layers = list(stack.layers)
    if max_loss <= 0.0:
        why = "leaky modes were not sought (max_loss=0)"
    else:
        why = f"no leaky mode has a loss below max_loss={max_loss:g}/cm"
    top, bottom = layers[0].n, layers[-1].n
    inner = max((l.n for l in layers[1:-1]), default=0.0)
    if all(l.matsys is None for l in layers) and inner <= max(top, bottom):
        return (f"no mode found: no layer's index ({inner:g}) lies above the claddings' "
                f"({top:g}, {bottom:g}), so nothing is guided, and {why}")
    return f"no mode found: the stack guides no mode, and {why}"



def plot(stack: Stack, modes: Sequence[Mode] | None = None, ax=None, margin: float | None = None):
    """Draws the stack's real index against depth x (um, 0 at the top of the
    first finite layer, the claddings drawn out by `margin`, default half
    the stack or 0.5 um) and the intensity |field|**2 of each mode (solve()
    of the stack when modes is None), normalised to 1 at its maximum, on a
    second axis. Needs matplotlib; returns the index axes (the intensity
    axes are ax.intensity)."""
    import matplotlib.pyplot as plt

    if modes is None:
        modes = solve(stack)
    if ax is None:
        _, ax = plt.subplots(figsize=(7, 4))
    layers = list(stack.layers)
    tops = np.concatenate([[0.0], np.cumsum([l.thickness for l in layers[1:-1]])])
    depth = float(tops[-1])
    if margin is None:
        margin = max(0.5, 0.5 * depth)
    edges = np.concatenate([[-margin], tops, [depth + margin]])
    xs = np.repeat(edges, 2)[1:-1]
    ns = np.repeat([l.n for l in layers], 2)
    ax.plot(xs, ns, color="black", label="real index n")
    ax.set_xlabel("x (\u00b5m)")
    ax.set_ylabel("real index n")
    ax.set_xlim(edges[0], edges[-1])
    twin = ax.twinx()
    twin.set_ylabel("normalised intensity")
    twin.set_ylim(0.0, 1.1)
    x = np.linspace(edges[0], edges[-1], 801)
    for m in modes:
        if not m.converged:
            continue
        try:
            i = np.abs(m.field(x)) ** 2
            xi = x
        except EvaluationError:
            if len(m.near_x) == 0:
                continue
            xi, i = np.asarray(m.near_x), np.abs(np.asarray(m.near_e)) ** 2
        twin.plot(xi, i / i.max(), label=m.label)
    lines = ax.get_lines() + twin.get_lines()
    ax.legend(lines, [l.get_label() for l in lines], loc="upper right", fontsize="small")
    ax.intensity = twin
    return ax


def evaluate(path: str | os.PathLike, exact: bool | None = None,
             threads: int | None = None, *, single: bool = False) -> Evaluation:
    """Evaluates a deck as the batch command does (the same sweep, sampling
    and values as its PREFIX.modes.csv; no file is written).

    threads: the threads a sweep under a complete search (KGSS 4 or 5)
    computes its points on (None: every core, as the batch run's -j);
    the results are those of one thread, bit for bit. Sweeps that carry
    values from point to point (KGSS 1 to 3) run on one.
    The deck's numbers are read as the nearest double of their decimals;
    single=True reads them in single precision, as the interactive shell
    does (the batch run's --single; exact=False says the same).
    Raises DeckError, located ("deck.l98:3:14: unknown keyword NRAEL on
    LAYER card; did you mean NREAL?", the card and a caret; attributes
    file, line, column, description, hint), and EvaluationError.
    """
    if threads is not None and threads < 1:
        raise ValueError("threads must be at least 1")
    points, warnings = _core.evaluate(os.fspath(path), exact, single,
                                       0 if threads is None else threads)
    return Evaluation(points, warnings)


def _solve_chunk(chunk: Sequence, stack_fn: Callable[[Any], Stack], options: dict,
                 threads: int) -> list[list[Mode]]:
    stacks = [stack_fn(g) for g in chunk]
    return _core.solve_all(stacks, threads=threads, **options)


def sweep(stack_fn: Callable[[Any], Stack], grid: Iterable, client=None,
          threads: int | None = None, chunk_size: int | None = None,
          **solve_options) -> list[list[Mode]]:
    """solve(stack_fn(g)) for every point g of grid, in grid order.

    stack_fn        builds the Stack of a grid point (wavelength and
                    polarization are the stack's)
    grid            the points, any iterable (a list of tuples, the rows of
                    an array, itertools.product(...))
    client          a dask.distributed Client: the grid is split into
                    chunks mapped onto its workers (stack_fn and the
                    package must be importable there; a function defined
                    in the running script travels with the task)
    threads         without a client: the local threads, each with its own
                    computation state (default: every core); with one: the
                    threads of each task (default 1, Dask's workers give
                    the parallelism)
    chunk_size      grid points per task (default: four tasks per worker
                    thread)
    solve_options   modes, near_field, far_field, ... as for solve()
    """
    o = _options(**{**dict(modes="all", near_field=False, far_field=False, theta_max=90.0,
                           theta_step=0.5, nbarff=3.45, width_tolerance=0.005,
                           all_gamma=True, max_loss=1000.0),
                    **solve_options})
    grid = list(grid)
    if client is None:
        return [Modes(m) for m in
                _solve_chunk(grid, stack_fn, o, 0 if threads is None else int(threads))]
    if not grid:
        return []
    if chunk_size is None:
        slots = max(1, sum(client.nthreads().values()))
        chunk_size = max(1, math.ceil(len(grid) / (4 * slots)))
    chunks = [grid[i:i + chunk_size] for i in range(0, len(grid), chunk_size)]
    futures = client.map(_solve_chunk, chunks, stack_fn=stack_fn, options=o,
                         threads=1 if threads is None else int(threads), pure=False)
    return [Modes(modes) for part in client.gather(futures) for modes in part]
