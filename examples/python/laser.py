"""A 980 nm quantum-well laser in Python: the modes of an AlGaAs
separate-confinement structure, then a sweep of its guide thickness on
every core, plotted as the effective index of each TE mode and the
confinement factor of the well.

    python3 examples/python/laser.py [OUT.png]

The structure: Al(0.4)GaAs claddings, an Al(0.2)GaAs guide split by an
8 nm GaAs well (index from the program's AlGaAs model at 0.98 um; the
well's gain is left out). Writes laser.png unless told otherwise.
"""

import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np

import luntar98

WAVELENGTH = 0.98  # um
WELL = 0.008       # um


def laser(guide):
    """The stack for a guide of total thickness `guide` (um)."""
    L = luntar98.Layer
    half = (guide - WELL) / 2
    return luntar98.Stack([L(matsys=0, x=0.4), L(matsys=0, x=0.2, thickness=half),
                           L(matsys=0, x=0.0, thickness=WELL),
                           L(matsys=0, x=0.2, thickness=half), L(matsys=0, x=0.4)],
                          wavelength=WAVELENGTH, polarization="TE")


def main(out="laser.png"):
    modes = luntar98.solve(laser(1.0))
    print("guide 1.0 um:")
    for m in modes:
        print(f"  {m.label}: n_eff {m.neff.real:.5f}, Gamma(well) {m.gamma[2]:.4f}, "
              f"FWHP {m.fwhp_near:.3f} um, {m.fwhp_far:.1f} deg")

    guides = np.linspace(0.1, 2.0, 96)
    results = luntar98.sweep(laser, guides, far_field=False)
    orders = max(len(r) for r in results)
    neff = np.full((len(guides), orders), np.nan)
    gamma = np.full((len(guides), orders), np.nan)
    for i, r in enumerate(results):
        for m in r:
            neff[i, m.order] = m.neff.real
            gamma[i, m.order] = m.gamma[2]

    fig, (a, b) = plt.subplots(2, 1, sharex=True, figsize=(6.4, 6.4))
    for k in range(orders):
        a.plot(guides, neff[:, k], label=f"TE{k}")
        b.plot(guides, 100 * gamma[:, k], label=f"TE{k}")
    a.set_ylabel("effective index")
    a.set_title(f"AlGaAs laser, {1000 * WELL:.0f} nm GaAs well, TE, {WAVELENGTH} um")
    a.legend(ncol=3, fontsize="small")
    b.set_ylabel("confinement factor of the well (%)")
    b.set_xlabel("guide thickness (um)")
    for ax in (a, b):
        ax.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(out, dpi=100)
    best = np.nanargmax(gamma[:, 0])
    print(f"{len(guides)} guides: Gamma(TE0) largest, {100 * gamma[best, 0]:.2f} %, "
          f"at {guides[best]:.2f} um; plot in {out}")


if __name__ == "__main__":
    main(*sys.argv[1:])
