"""Designing with exact gradients: the two guide layers of a 980 nm
separate-confinement laser chosen to put the most light into its well,
with the far field no wider than a limit.

    python3 examples/python/optimise.py [OUT.png]

The structure is that of laser.py: Al(0.4)GaAs claddings, Al(0.2)GaAs
guide layers above and below an 8 nm GaAs well, indices from the
program's AlGaAs model. scipy's SLSQP maximises the well's confinement
factor over the two guide thicknesses; its gradient is exact
(Mode.gamma_slopes: the mode continued to each shifted stack, no new
search). The far field's full width at half power must stay below
LIMIT degrees; scipy takes that constraint's gradient by differences.
The search starts from two different designs and reaches the same one.
Writes optimise.png unless told otherwise: the factor over the two
thicknesses, the limit's boundary and both paths.
"""

import sys

import numpy as np
from scipy.optimize import minimize

import luntar98

WAVELENGTH = 0.98  # um
WELL = 0.008       # um
LIMIT = 30.0       # deg, the far field's full width at half power
BOUNDS = [(0.02, 0.6), (0.02, 0.6)]  # um, each guide layer
STARTS = [(0.05, 0.25), (0.25, 0.04)]


def laser(t):
    """The stack with guide layers t = (above the well, below it), um."""
    L = luntar98.Layer
    return luntar98.Stack([L(matsys=0, x=0.4), L(matsys=0, x=0.2, thickness=t[0]),
                           L(matsys=0, x=0.0, thickness=WELL),
                           L(matsys=0, x=0.2, thickness=t[1]), L(matsys=0, x=0.4)],
                          wavelength=WAVELENGTH, polarization="TE")


def fundamental(t, **fields):
    return luntar98.solve(laser(t), modes=1, max_loss=0, **fields)[0]


def well_factor(t):
    """-Gamma(well) and its exact gradient in the two thicknesses."""
    m = fundamental(t)
    dthickness, _ = m.gamma_slopes(3)
    return -m.gamma[2], -np.array([dthickness[1], dthickness[3]])


def far_width(t):
    return fundamental(t, near_field=True, far_field=True).fwhp_far


def optimise(start):
    """The best design from `start`, and the designs the search passed."""
    path = [np.array(start, dtype=float)]
    result = minimize(well_factor, start, jac=True, method="SLSQP", bounds=BOUNDS,
                      constraints=[{"type": "ineq", "fun": lambda t: LIMIT - far_width(t)}],
                      callback=lambda t: path.append(np.array(t)),
                      options={"ftol": 1e-12, "maxiter": 100})
    return result, np.array(path)


def main(out="optimise.png"):
    runs = [optimise(s) for s in STARTS]
    for start, (result, path) in zip(STARTS, runs):
        t = result.x
        print(f"from {start[0]:.3f}, {start[1]:.3f} um: guide {t[0]:.4f} / {t[1]:.4f} um, "
              f"Gamma(well) {-result.fun:.5f}, far field {far_width(t):.2f} deg "
              f"({len(path) - 1} steps, {result.nfev} solves)")

    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    grid = np.linspace(0.02, 0.4, 39)
    factor = np.array([[-well_factor((a, b))[0] for a in grid] for b in grid])
    coarse = np.linspace(0.02, 0.4, 14)
    width = np.array([[far_width((a, b)) for a in coarse] for b in coarse])
    fig, ax = plt.subplots(figsize=(6.4, 5.4))
    shade = ax.contourf(grid, grid, factor, levels=20, cmap="viridis")
    fig.colorbar(shade, ax=ax, label="confinement factor of the well")
    ax.contour(coarse, coarse, width, levels=[LIMIT], colors="white", linewidths=1.5)
    ax.plot([], [], color="white", label=f"far field {LIMIT:.0f} deg: designs below it pass")
    for (start, (result, path)), style in zip(zip(STARTS, runs), ("o-", "s-")):
        ax.plot(path[:, 0], path[:, 1], style, color="orange", markersize=4,
                label=f"from {start[0]:.2f} / {start[1]:.2f} um")
    ax.plot(*runs[0][0].x, "*", color="red", markersize=14, label="the design found")
    ax.legend(loc="upper right", facecolor="lightgrey")
    ax.set_xlabel("guide above the well, um")
    ax.set_ylabel("guide below the well, um")
    ax.set_title("Most light in the well with the far field under the limit")
    fig.tight_layout()
    fig.savefig(out, dpi=120)
    print(f"wrote {out}")


if __name__ == "__main__":
    main(*sys.argv[1:2])
