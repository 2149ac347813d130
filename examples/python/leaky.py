"""A laser on its substrate in Python: every mode is leaky.

    python3 examples/python/leaky.py

A 980 nm laser (a 10 nm well of index 3.6 in a 0.2 um guide of 3.45,
claddings of 3.37) grown on a GaAs substrate of index 3.52, with a lower
cladding from 0.5 to 2.5 um thick. The substrate's index lies above the
mode's, so nothing is guided: solve() finds the leaky modes (mode.kind is
"leaky", mode.leaks_into "bottom") and their loss into the substrate,
which falls off exponentially with the cladding's thickness.
"""

import luntar98

L = luntar98.Layer


def laser(cladding):
    """The stack with a lower cladding `cladding` um thick."""
    return luntar98.Stack([L(n=3.37), L(n=3.45, thickness=0.1), L(n=3.6, thickness=0.01),
                           L(n=3.45, thickness=0.1), L(n=3.37, thickness=cladding), L(n=3.52)],
                          wavelength=0.98)


print("cladding (um)  mode  kind   leaks into  n_eff        loss (1/cm)")
for cladding in (0.5, 1.0, 1.5, 2.0, 2.5):
    for m in luntar98.solve(laser(cladding), max_loss=1000.0):
        print(f"{cladding:12.1f}  {m.label:4}  {m.kind:5}  {m.leaks_into or '':10}  "
              f"{m.neff.real:.6f}  {m.loss_per_cm:11.4g}")
# Guided modes only: none, and a warning that says why.
print(luntar98.solve(laser(1.5), max_loss=0.0))
