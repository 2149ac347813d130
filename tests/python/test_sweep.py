"""luntar98.sweep: a grid solved on local threads, and on a Dask cluster of
two worker processes, equals the grid solved point by point, in grid
order."""

import itertools
import sys

import cloudpickle
import numpy as np
import pytest

import luntar98

# The workers cannot import this test module: its functions travel by value.
cloudpickle.register_pickle_by_value(sys.modules[__name__])

THICKNESS = np.linspace(0.1, 1.2, 12)
POLARIZATION = ["TE", "TM"]
GRID = list(itertools.product(THICKNESS, POLARIZATION))


def laser(point):
    """A separate-confinement guide: the core thickness and polarization of
    the grid point, a 10 nm well in its middle."""
    t, pol = point
    L = luntar98.Layer
    return luntar98.Stack([L(n=3.2), L(n=3.4, thickness=t / 2), L(n=3.6, thickness=0.01),
                           L(n=3.4, thickness=t / 2), L(n=3.2)], wavelength=0.98,
                          polarization=pol)


def assert_same(got, want):
    assert len(got) == len(want)
    for g, w in zip(got, want):
        assert [m.label for m in g] == [m.label for m in w]
        for a, b in zip(g, w):
            assert a.qz == b.qz
            # Slots without a mode hold NaN.
            assert np.array_equal(a.gamma, b.gamma, equal_nan=True)
            assert np.array_equal(a.near_e, b.near_e, equal_nan=True)
            assert np.array_equal(a.far_intensity, b.far_intensity, equal_nan=True)


@pytest.fixture(scope="module")
def serial():
    return [luntar98.solve(laser(g)) for g in GRID]


@pytest.mark.parametrize("threads", [1, 2, 5])
def test_local_threads_equal_one_by_one(serial, threads):
    got = luntar98.sweep(laser, GRID, threads=threads)
    assert_same(got, serial)
    # Thicker guides hold more modes: the order of the grid is kept.
    assert len(got[-2]) > len(got[0])


def test_a_dask_cluster_equals_the_local_run(serial):
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        got = luntar98.sweep(laser, GRID, client=client, chunk_size=5)
        assert_same(got, serial)


# A deck swept over wavelength and core thickness under the complete
# search, fields sampled: its points may run on several threads.
DECK = """CASE KASE=1 MN=2 M0=-1 KGSS=4 FFPLT=1 DTHETA=1
STRUCT WVL=0.85
GAMOUT LAYGAM=2
LOOPZ1 ILZ='WVL' ZINC=0.02 FINV=0.91
LOOPX1 ILX='TL' LAYCH=2 XINC=0.1 FINV=0.75
LAYER NREAL=3.4 TL=0.0
LAYER NREAL=3.6 TL=0.35
LAYER NREAL=3.4 TL=0.0
END
"""


@pytest.mark.parametrize("threads", [2, 3, None])
def test_a_deck_sweep_on_threads_equals_one_thread(tmp_path, threads):
    deck = tmp_path / "d.l98"
    deck.write_text(DECK)
    one = luntar98.evaluate(deck, threads=1)
    many = luntar98.evaluate(deck, threads=threads)
    assert len(one.points) == 4 * 5
    assert [p.index for p in many.points] == list(range(1, 21))
    assert_same([p.modes for p in many.points], [p.modes for p in one.points])
    assert many.records() == one.records()


def test_evaluate_refuses_no_threads(tmp_path):
    deck = tmp_path / "d.l98"
    deck.write_text(DECK)
    with pytest.raises(ValueError, match="threads"):
        luntar98.evaluate(deck, threads=0)
