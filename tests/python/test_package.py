"""The Python package against the batch run's results on every example
deck, against the published five-layer guide and the symmetric slab's
closed form, against an independent solver of its own on random stacks
of many layers, and its faults: a deck fault located, a stack the program
cannot take. Run by CTest with the package of the build on PYTHONPATH."""

import csv
import math
import os
import pathlib
import pickle
import subprocess
import threading

import numpy as np
import pytest

import luntar98

import reference_solver

SOURCE = pathlib.Path(os.environ.get("L98_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
BIN = os.environ.get("L98_BIN")
DECKS = sorted((SOURCE / "examples").glob("*.l98"))

TEXT = {"polarisation", "label", "status", "kind", "leaks_into"}


@pytest.mark.skipif(not BIN, reason="L98_BIN names no batch program")
@pytest.mark.parametrize("deck", DECKS, ids=lambda p: p.stem)
def test_evaluate_gives_the_batch_runs_modes_csv(deck, tmp_path):
    # A short prefix: the batch run keeps output names in 56 columns.
    prefix = tmp_path / deck.stem
    run = subprocess.run([BIN, "-q", "--format", "csv", "-o", deck.stem, str(deck)],
                         capture_output=True, text=True, cwd=tmp_path)
    assert run.returncode in (0, 3), run.stderr
    with open(f"{prefix}.modes.csv", newline="") as f:
        table = list(csv.DictReader(f))
    records = luntar98.evaluate(deck).records()
    assert len(records) == len(table) > 0
    for row, rec in zip(table, records):
        assert list(rec) == list(row)
        for key, cell in row.items():
            value = rec[key]
            if cell == "":
                assert value is None, key
            elif key in TEXT:
                assert value == cell, key
            else:
                # The same computation: the CSV's shortest decimal reads
                # back as the very double.
                assert float(value) == float(cell), (key, value, cell)


# Cover 1.0, four 0.5 um films, substrate 1.50 at 0.6328 um: the published
# effective indices, six decimals.
@pytest.mark.parametrize("polarization, quoted", [
    ("TE", [1.622729, 1.605276, 1.557136, 1.503587]),
    ("TM", [1.620031, 1.594788, 1.554981, 1.501818]),
])
def test_published_five_layer_guide(polarization, quoted):
    n = [1.0, 1.66, 1.53, 1.60, 1.66, 1.50]
    t = [0, 0.5, 0.5, 0.5, 0.5, 0]
    stack = luntar98.Stack([luntar98.Layer(n=a, thickness=b) for a, b in zip(n, t)])
    modes = luntar98.solve(stack, wavelength=0.6328, polarization=polarization)
    assert [m.label for m in modes] == [f"{polarization}{i}" for i in range(4)]
    np.testing.assert_allclose([m.neff.real for m in modes], quoted, atol=1e-6)


def slab_neff(n1, n2, d, wvl, order):
    """TE root of the symmetric slab by bisection of k d = m pi + 2 atan(g/k)."""
    k0 = 2 * math.pi / wvl

    def f(ne):
        k = k0 * math.sqrt(n1 * n1 - ne * ne)
        g = k0 * math.sqrt(ne * ne - n2 * n2)
        return k * d - order * math.pi - 2 * math.atan(g / k)

    lo, hi = n2 * (1 + 1e-15), n1 * (1 - 1e-15)
    for _ in range(200):
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if f(mid) > 0 else (lo, mid)
    return lo


def test_slab_modes_and_fields():
    stack = luntar98.Stack([luntar98.Layer(n=3.4), luntar98.Layer(n=3.6, thickness=1.0),
                            luntar98.Layer(n=3.4)], wavelength=0.85)
    plain = luntar98.solve(stack)
    assert len(plain) == 3  # V = 3.7: orders 0, 1, 2
    assert all(m.near_x.size == 0 and m.fwhp_near is None for m in plain)
    x = np.linspace(-1.0, 2.0, 300).reshape(3, -1)
    for m in plain:
        assert m.gamma.shape == (3,) and m.gamma.sum() == pytest.approx(1.0, abs=1e-12)
        e = m.field(x)
        assert e.shape == x.shape and e.dtype == complex
        # Unit power: the integral of |E|^2 over the line (the tails beyond
        # the window hold less than 1e-9 of it), and a real field.
        wide = np.linspace(-3.0, 4.0, 20001)
        assert np.trapz(np.abs(m.field(wide)) ** 2, wide) == pytest.approx(1.0, abs=1e-6)
        assert np.abs(e.imag).max() < 1e-12
        with pytest.raises(ValueError):
            m.gamma[0] = 0.5  # a view of the mode's own values, read only
    modes = luntar98.solve(stack, near_field=True, far_field=True)
    assert len(modes) == 3
    for m in modes:
        assert m.neff.real == pytest.approx(slab_neff(3.6, 3.4, 1.0, 0.85, m.order), abs=1e-8)
        assert m.gamma.shape == (3,) and m.gamma.sum() == pytest.approx(1.0, abs=1e-12)
        assert m.near_x.shape == m.near_e.shape and m.near_e.dtype == complex
        assert np.all(np.diff(m.near_x) > 0)
        # Zeros of the field inside the core: as many as the order.
        e = m.near_e.real[np.abs(m.near_e) > 0.05 * np.abs(m.near_e).max()]
        assert np.count_nonzero(np.diff(np.sign(e)) != 0) == m.order
        assert m.far_intensity.max() == pytest.approx(1.0)
    only = luntar98.solve(stack, modes=2, near_field=True)
    assert [m.order for m in only] == [0, 1]
    assert only[0].far_theta.size == 0 and only[0].fwhp_far is None
    assert only[0].neff == modes[0].neff


def test_deck_is_read_in_full_precision_unless_single():
    deck = SOURCE / "examples" / "allmodes.l98"
    solved = luntar98.solve(luntar98.Stack.from_deck(deck))
    full, single = luntar98.evaluate(deck), luntar98.evaluate(deck, single=True)
    assert full.wavelength[0] == 0.98 and single.wavelength[0] != 0.98
    assert luntar98.Stack.from_deck(deck, single=True).wavelength == single.wavelength[0]
    for m, f, s in zip(solved, full.points[0].modes, single.points[0].modes, strict=True):
        assert abs(f.neff - m.neff) < 1e-13
        assert abs(s.neff - m.neff) > 1e-9
    with pytest.raises(ValueError, match="two readings"):
        luntar98.evaluate(deck, exact=True, single=True)


def test_nbarff_sets_the_far_fields_obliquity_factor():
    # Only the obliquity factor g(t) depends on NBARFF; with the same
    # sampling (width_tolerance=0) the far fields, each 1 on the axis, are
    # in the ratio of (g(t)/g(0))**2 of the formula on the help's page.
    stack = luntar98.Stack([luntar98.Layer(n=3.4), luntar98.Layer(n=3.6, thickness=0.1),
                            luntar98.Layer(n=3.4)], wavelength=0.85)
    far = {nb: luntar98.solve(stack, far_field=True, width_tolerance=0.0, nbarff=nb)[0]
           for nb in (3.45, 1.0)}
    k0 = 2 * math.pi / 0.85

    def g(t, nb, neff):
        s = np.sqrt(nb ** 2 - np.sin(t) ** 2)
        return 2 * np.cos(t) * (s + neff.real / (k0 * nb)) / (np.cos(t) + s)

    a, b = far[3.45], far[1.0]
    assert np.array_equal(a.far_theta, b.far_theta) and a.neff == b.neff
    t = np.radians(a.far_theta)
    keep = (a.far_intensity > 1e-3) & (np.abs(t) < math.radians(80))
    assert keep.sum() > 50
    ratio = (g(t, 3.45, a.neff) / g(0.0, 3.45, a.neff)) ** 2 / \
        (g(t, 1.0, a.neff) / g(0.0, 1.0, a.neff)) ** 2
    np.testing.assert_allclose(a.far_intensity[keep] / b.far_intensity[keep], ratio[keep],
                               rtol=1e-8)
    assert a.fwhp_far != pytest.approx(b.fwhp_far, rel=1e-3)


def test_deck_stack_equals_stack_built_by_hand():
    read = luntar98.Stack.from_deck(SOURCE / "examples" / "ingaasp.l98")
    hand = luntar98.Stack([luntar98.Layer(matsys=1, y=y, thickness=0.1 if y else 0.0)
                           for y in (0.0, 0.33, 0.60, 0.33, 0.0)], wavelength=1.3)
    assert [l.material for l in read.layers] == ["InGaAsP"] * 5
    assert [l.y for l in read.layers] == [l.y for l in hand.layers]
    a, b = luntar98.solve(read), luntar98.solve(hand)
    assert [m.qz for m in a] == [m.qz for m in b]
    assert b[0].neff.real == pytest.approx(3.2951, abs=5e-5)
    assert b[0].gamma[2] == pytest.approx(0.261, abs=5e-4)


def test_results_and_stacks_pickle():
    stack = luntar98.Stack.from_deck(SOURCE / "examples" / "slabtm.l98")
    again = pickle.loads(pickle.dumps(stack))
    assert repr(again) == repr(stack) and again.polarization == "TM"
    mode = luntar98.solve(stack, near_field=True)[0]
    back = pickle.loads(pickle.dumps(mode))
    assert back.neff == mode.neff and np.array_equal(back.near_e, mode.near_e)
    assert back.label == mode.label and np.array_equal(back.gamma_layers, mode.gamma_layers)
    x = np.linspace(-1.0, 1.0, 11)
    assert np.array_equal(back.field(x), mode.field(x))


def test_points_are_bound_and_pickle():
    ev = luntar98.evaluate(SOURCE / "examples" / "tlsweep.l98")
    p = ev.points[1]
    assert isinstance(p, luntar98.Point) and p.index == 2 and p.polarization == "TE"
    assert list(p.swept) == ["TL(2)"] and isinstance(p.gamma_layers, list)
    assert [m.slot for m in p.modes] == list(range(1, len(p.modes) + 1))
    back = pickle.loads(pickle.dumps(p))
    assert (back.index, back.swept, back.wavelength, back.gamma_layers) == \
        (p.index, p.swept, p.wavelength, p.gamma_layers)
    assert [repr(l) for l in back.layers] == [repr(l) for l in p.layers]
    for a, b in zip(back.modes, p.modes):
        assert (a.label, a.status, a.qz, a.loss_per_cm) == (b.label, b.status, b.qz, b.loss_per_cm)
        assert np.array_equal(a.gamma, b.gamma, equal_nan=True)
        assert np.array_equal(a.gamma_layers, b.gamma_layers)
    assert pickle.loads(pickle.dumps(ev)).records() == ev.records()
    # A mode and its views outlive the evaluation they came from.
    mode, gamma = p.modes[0], p.modes[0].gamma
    expected = gamma.copy()
    del ev, p, back
    assert np.array_equal(gamma, expected) and mode.gamma_layers.tolist() == [2]


def test_more_than_ten_modes():
    stack = luntar98.Stack([luntar98.Layer(n=3.4), luntar98.Layer(n=3.6, thickness=8.0),
                            luntar98.Layer(n=3.4)], wavelength=0.85)
    modes = luntar98.solve(stack, max_loss=0.0)
    orders = [m.order for m in modes]
    assert orders == list(range(len(modes))) and len(modes) > 10
    assert slab_neff(3.6, 3.4, 8.0, 0.85, len(modes) - 1) > 3.4
    assert [m.neff.real for m in modes] == pytest.approx(
        [slab_neff(3.6, 3.4, 8.0, 0.85, m) for m in orders], abs=1e-9)


def test_deck_faults_are_located(tmp_path):
    deck = tmp_path / "bad.l98"
    deck.write_text("! a misspelt keyword\nCASE MN=1\nLAYER  NRAEL=3.4 TL=0.0\nEND\n")
    with pytest.raises(luntar98.DeckError) as e:
        luntar98.evaluate(deck)
    assert str(e.value) == (f"{deck}:3:8: unknown keyword NRAEL on LAYER card; did you mean "
                            "NREAL?\nLAYER  NRAEL=3.4 TL=0.0\n       ^\n")
    assert (e.value.file, e.value.line, e.value.column, e.value.hint) == (str(deck), 3, 8, "NREAL")
    assert isinstance(e.value, ValueError)
    with pytest.raises(luntar98.DeckError, match="cannot open the deck"):
        luntar98.Stack.from_deck(tmp_path / "none.l98")


@pytest.mark.parametrize("what, make, message", [
    # Bytes no text holds: located, never a UnicodeDecodeError.
    ("a binary deck", lambda p: p.write_bytes(b"\x7fELF\x02\x01\xff\xfe\x00\nEND\n"),
     "control character in the line"),
    ("a deck that is a folder", lambda p: p.mkdir(), "cannot open the deck: is a directory"),
    ("a deck in a folder that does not exist", None, "cannot open the deck: no such file"),
    ("a composition beyond the alloy",
     lambda p: p.write_text("LAYER NREAL=3.4\nLAYER MATSYS=0 XPERC=1.5 YPERC=0 TL=0.2\n"
                            "LAYER NREAL=3.4\nEND\n"), "0 <= X <= 1"),
])
def test_unreadable_decks_raise_deck_error(tmp_path, what, make, message):
    deck = tmp_path / "d.l98" if make else tmp_path / "gone" / "d.l98"
    if make:
        make(deck)
    with pytest.raises(luntar98.DeckError, match=message) as e:
        luntar98.evaluate(deck)
    assert isinstance(e.value, ValueError)
    assert "another program" not in str(e.value)


@pytest.mark.parametrize("make, message", [
    (lambda: luntar98.Layer(n=3.6, thickness=-0.25), "thickness -0.25 um"),
    (lambda: luntar98.Layer(n=-3.5), "index n = -3.5 is not"),
    (lambda: luntar98.Layer(n=0.0), "n = 0 without loss"),
    (lambda: luntar98.Layer(n=math.nan), "index n = nan"),
    (lambda: luntar98.Layer(n=3.4, loss=math.inf), "loss inf"),
    (lambda: luntar98.Stack([luntar98.Layer(n=3.4), luntar98.Layer(n=3.6), _changed(n=-1.0)]),
     "index n = -1"),
])
def test_impossible_layers_are_refused_when_made(make, message):
    with pytest.raises(ValueError, match=message):
        make()


def _changed(**values):
    layer = luntar98.Layer(n=3.4)
    for k, v in values.items():
        setattr(layer, k, v)
    return layer


def test_claddings_are_semi_infinite(tmp_path):
    # The deck gives its claddings a thickness (TL=1.0, TL=0.41) that no
    # computation reads: Python shows none.
    deck = SOURCE / "examples" / "default.l98"
    text = deck.read_text().replace("NREAL=3.4 TL=0.0     ! upper", "NREAL=3.4 TL=1.0     ! upper")
    text = text.replace("NREAL=3.4 TL=0.0     ! lower", "NREAL=3.4 TL=0.41    ! lower")
    assert text.count("TL=1.0 ") == 1 and text.count("TL=0.41") == 1
    path = tmp_path / "clad.l98"
    path.write_text(text)
    read = luntar98.Stack.from_deck(path)
    point = luntar98.evaluate(path).points[0]
    for layers in (read.layers, point.layers):
        assert [l.thickness for l in layers] == [None, 0.2, None]
    assert "Layer(n=3.4, thickness=None)" in repr(read)
    # None and any number at the ends are the same stack; None inside is refused.
    L = luntar98.Layer
    a = luntar98.solve(luntar98.Stack([L(n=3.4, thickness=None), L(n=3.6, thickness=0.2),
                                       L(n=3.4, thickness=None)], wavelength=0.85))
    b = luntar98.solve(luntar98.Stack([L(n=3.4, thickness=5.0), L(n=3.6, thickness=0.2),
                                       L(n=3.4)], wavelength=0.85))
    assert [m.qz for m in a] == [m.qz for m in b]
    assert [m.qz for m in luntar98.solve(read)] == [m.qz for m in a]
    assert pickle.loads(pickle.dumps(read)).layers[0].thickness is None
    with pytest.raises(ValueError, match="layer 2: thickness None"):
        luntar98.Stack([L(n=3.4), L(n=3.6, thickness=None), L(n=3.4)])


def test_a_metal_is_a_layer_of_index_zero_with_loss():
    # eps = -kappa**2: a layer of pure loss is a medium.
    metal = luntar98.Layer(n=0.0, loss=50.0)
    stack = luntar98.Stack([metal, luntar98.Layer(n=3.6, thickness=0.5), luntar98.Layer(n=3.4)],
                           wavelength=0.85)
    assert stack.layers[0].loss == 50.0


@pytest.mark.parametrize("what, change, message", [
    ("no layers", lambda s: setattr(s, "layers", []), "at least two layers"),
    ("no such material system", lambda s: s.add(luntar98.Layer(matsys=0.5, thickness=0.1)),
     "layer 4: no material system"),
    ("a wavelength that is no number", lambda s: setattr(s, "wavelength", math.nan),
     "wavelength nan"),
    # Values changed after the layers were made are checked by the solve.
    ("a negative thickness", lambda s: setattr(s, "layers", [luntar98.Layer(n=3.4),
     _changed(n=3.6, thickness=-0.3), luntar98.Layer(n=3.4)]), "layer 2: thickness"),
    ("a negative index", lambda s: setattr(s, "layers", [_changed(n=-3.4),
     luntar98.Layer(n=3.6, thickness=0.3), luntar98.Layer(n=3.4)]), "layer 1: index"),
    ("index 0 without loss", lambda s: setattr(s, "layers", [_changed(n=0.0),
     luntar98.Layer(n=3.6, thickness=0.3), luntar98.Layer(n=3.4)]), "layer 1: index n = 0"),
    ("a cladding moved inside", lambda s: setattr(s, "layers", s.layers + [luntar98.Layer(n=3.2)]),
     "layer 3: thickness None: only the first and last"),
    ("a composition beyond the alloy", lambda s: s.add(luntar98.Layer(matsys=0, x=1.5)),
     "layer 4: Al\\(X\\)Ga\\(1-X\\)As takes 0 <= X <= 1, not x = 1.5"),
])
def test_stacks_the_program_cannot_take(what, change, message):
    stack = luntar98.Stack([luntar98.Layer(n=3.4), luntar98.Layer(n=3.6, thickness=0.3),
                            luntar98.Layer(n=3.4)], wavelength=0.85)
    change(stack)
    with pytest.raises(ValueError, match=message):
        luntar98.solve(stack)


def _laser_on_substrate():
    L = luntar98.Layer
    return luntar98.Stack([L(n=3.37), L(n=3.45, thickness=0.1), L(n=3.6, thickness=0.01),
                           L(n=3.45, thickness=0.1), L(n=3.37, thickness=1.5), L(n=3.52)],
                          wavelength=0.98)


def test_leaky_and_metal_modes_say_what_they_are():
    # A laser on a substrate of higher index than its mode: nothing is
    # guided; its fundamental mode leaks into the substrate (a few /cm
    # through 1.5 um of cladding), its first-order mode, below the
    # claddings' index too, into both and far more.
    stack = _laser_on_substrate()
    modes = luntar98.solve(stack)
    assert [(m.label, m.kind, m.leaks_into) for m in modes] == [
        ("TE0", "leaky", "bottom"), ("TE1", "leaky", "both")]
    assert modes[1].neff.real < 3.37
    assert modes[1].loss_per_cm > 100.0
    modes = luntar98.solve(stack, max_loss=100.0)
    assert len(modes) == 1
    m = modes[0]
    assert (m.kind, m.leaks_into, m.label) == ("leaky", "bottom", "TE0")
    assert 3.37 < m.neff.real < 3.52 and 0.0 < m.loss_per_cm < 100.0
    assert pickle.loads(pickle.dumps(m)).kind == "leaky"
    rows = luntar98.Modes(modes)._repr_html_()
    assert "leaky" in rows
    # Guided modes only: none, and a warning that says why.
    with pytest.warns(UserWarning, match="no mode found.*max_loss=0"):
        assert luntar98.solve(stack, max_loss=0.0) == []
    with pytest.raises(ValueError, match="max_loss"):
        luntar98.solve(stack, max_loss=-1.0)
    # A 20 nm silver film in silica, TM: the short-range plasmon (its field
    # changes sign in the film, TM1) above the long-range one (TM0),
    # both guided; TE guides nothing here.
    L = luntar98.Layer
    k0 = 2.0 * math.pi / 1.55
    film = luntar98.Stack([L(n=1.5), L(n=0.145, loss=11.4 * k0, thickness=0.02), L(n=1.5)],
                          wavelength=1.55, polarization="TM")
    modes = luntar98.solve(film, max_loss=0.0)
    assert [(m.label, m.kind, m.leaks_into) for m in modes] == [
        ("TM1", "guided", None), ("TM0", "guided", None)]
    assert modes[0].neff.real > modes[1].neff.real > 1.5


def test_bad_arguments():
    stack = luntar98.Stack([luntar98.Layer(n=3.4), luntar98.Layer(n=3.6, thickness=0.3),
                            luntar98.Layer(n=3.4)], wavelength=0.85)
    with pytest.raises(ValueError, match="polarization"):
        luntar98.solve(stack, polarization="TEM")
    for modes in ("some", 0, -1):
        with pytest.raises(ValueError, match="modes"):
            luntar98.solve(stack, modes=modes)
    with pytest.raises(ValueError, match="at most 100 layers and 10 modes"):
        luntar98.solve(stack, modes=11, near_field=True)


def test_the_gil_is_released_while_solving():
    stack = luntar98.Stack([luntar98.Layer(n=3.4), luntar98.Layer(n=3.6, thickness=2.0),
                            luntar98.Layer(n=3.4)], wavelength=0.85)
    done = threading.Event()
    ticks = 0

    def work():
        try:
            luntar98._core.solve_all([stack] * 40, modes=0, near_field=True, far_field=True,
                                     theta_max=90.0, theta_step=0.5, nbarff=3.45,
                                     width_tolerance=0.005, all_gamma=True, max_loss=0.0,
                                     threads=1)
        finally:
            done.set()

    t = threading.Thread(target=work)
    t.start()
    while not done.is_set():
        ticks += 1
    t.join()
    # Holding the GIL, the call would leave this loop no turn until it ends.
    assert ticks > 1000


@pytest.mark.parametrize("layers, polarization", [(10, "TE"), (100, "TE"), (100, "TM")])
def test_every_mode_agrees_with_an_independent_solver(layers, polarization):
    """A random stack against the plain-Python solver of reference_solver
    (bisection on the zero count of the field, to rounding)."""
    rng = np.random.default_rng(layers)
    n = [3.2] + list(rng.uniform(3.25, 3.6, layers - 2)) + [3.21]
    t = [0.0] + list(rng.uniform(0.05, 0.4, layers - 2)) + [0.0]
    stack = luntar98.Stack([luntar98.Layer(n=a, thickness=b) for a, b in zip(n, t)],
                           wavelength=1.3, polarization=polarization)
    expected = reference_solver.modes(n, t, 1.3, polarization)
    got = luntar98.solve(stack, max_loss=0.0)
    assert len(got) == len(expected) and len(expected) > (10 if layers == 100 else 0)
    assert [m.neff.real for m in got] == pytest.approx(expected, abs=1e-9)
    assert all(m.converged and abs(m.neff.imag) < 1e-12 for m in got)
