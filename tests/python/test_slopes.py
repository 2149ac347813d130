"""A mode's derivatives from Python: the group index and sensitivities
against differences of solves at shifted stacks, the confinement factor's
slopes against differences of the factors, and the values surviving a
pickle."""

import os
import pathlib
import pickle
import runpy

import numpy as np

import luntar98


def laser(t_guide=0.1, n_core=3.55, wavelength=0.98, polarization="TE"):
    L = luntar98.Layer
    return luntar98.Stack(
        [L(n=3.17), L(n=3.4, thickness=t_guide), L(n=n_core, thickness=0.008),
         L(n=3.4, thickness=t_guide), L(n=3.17)],
        wavelength=wavelength, polarization=polarization)


def fundamental(stack):
    return luntar98.solve(stack, max_loss=0)[0]


def central(f, h):
    """df/dh at 0, differences at h and h/2 extrapolated to order h**4."""
    d1 = (f(h) - f(-h)) / (2 * h)
    d2 = (f(h / 2) - f(-h / 2)) / h
    return (4 * d2 - d1) / 3


def test_group_index_and_sensitivities_are_the_slopes_of_solves():
    for pol in ("TE", "TM"):
        m = fundamental(laser(polarization=pol))
        dn_dwvl = central(lambda h: fundamental(laser(wavelength=0.98 + h,
                                                      polarization=pol)).neff.real, 1e-3)
        assert abs(m.group_index.real - (m.neff.real - 0.98 * dn_dwvl)) < 1e-8
        dn_dt = central(lambda h: fundamental(laser(t_guide=0.1 + h,
                                                    polarization=pol)).neff.real, 1e-3)
        # Both guide layers move together in the shifted stacks.
        assert abs(m.dneff_dthickness[1] + m.dneff_dthickness[3] - dn_dt) < 1e-8
        dn_dn = central(lambda h: fundamental(laser(n_core=3.55 + h,
                                                    polarization=pol)).neff.real, 1e-4)
        assert abs(m.dneff_dindex[2] - dn_dn) < 1e-8
        assert m.dneff_dthickness.shape == (5,) and m.dneff_dthickness[0] == 0
        assert np.all(m.dloss_dthickness == 0)  # no loss anywhere
        assert m.gvd is not None and m.dispersion is not None


def test_gamma_slopes_are_the_slopes_of_the_factors():
    m = fundamental(laser())
    dthickness, dindex = m.gamma_slopes(3)
    reference = central(lambda h: fundamental(laser(t_guide=0.1 + h)).gamma[2], 1e-3)
    assert abs(dthickness[1] + dthickness[3] - reference) < 1e-8
    reference = central(lambda h: fundamental(laser(n_core=3.55 + h)).gamma[2], 1e-4)
    assert abs(dindex[2] - reference) < 1e-7
    assert np.isnan(m.dneff_dx).all()  # no layer of a material model


def test_slopes_survive_a_pickle():
    m = fundamental(laser())
    again = pickle.loads(pickle.dumps(m))
    assert again.group_index == m.group_index
    assert np.array_equal(again.dneff_dindex, m.dneff_dindex)
    assert np.array_equal(again.gamma_slopes(3)[0], m.gamma_slopes(3)[0])


def test_the_design_example_reaches_one_optimum_from_two_starts():
    path = pathlib.Path(os.environ["L98_SOURCE_DIR"]) / "examples" / "python" / "optimise.py"
    example = runpy.run_path(str(path))  # its functions, without running main()
    found = [example["optimise"](start)[0] for start in example["STARTS"]]
    for r in found:
        assert r.success, r.message
        # The limit holds the design: the far field sits on it.
        assert abs(example["far_width"](r.x) - example["LIMIT"]) < 0.01
    assert np.allclose(found[0].x, found[1].x, atol=5e-4)
    assert abs(found[0].fun - found[1].fun) < 1e-7
