"""Surface plasmons of a silver film in Python: metal layers in TM.

    python3 examples/python/plasmon.py

A silver film (n = 0.145 + 11.4 i at 1.55 um; a layer's loss is its
extinction coefficient times KO = 2 pi / wavelength) in silica. Its two
faces bind surface plasmons that couple into a long-range mode (TM0: the
field HY even about the film) and a short-range one (TM1: one zero in the
film). As the film thins, the long-range mode spreads into the silica and
loses less, the short-range one is squeezed into the metal and loses more.
A single silver face is the limit of a thick film: its plasmon has
n_eff**2 = eps1 eps2 / (eps1 + eps2).
"""

import cmath
import math

import luntar98

L = luntar98.Layer
WAVELENGTH = 1.55
KO = 2.0 * math.pi / WAVELENGTH
SILVER = dict(n=0.145, loss=11.4 * KO)


def film(t):
    return luntar98.Stack([L(n=1.5), L(thickness=t, **SILVER), L(n=1.5)],
                          wavelength=WAVELENGTH, polarization="TM")


print("film (nm)  mode  n_eff                  loss (1/cm)")
for t in (0.01, 0.02, 0.04, 0.08):
    for m in luntar98.solve(film(t)):
        print(f"{1000 * t:9.0f}  {m.label:4}  {m.neff.real:.6f}{m.neff.imag:+.2e}j  "
              f"{m.loss_per_cm:10.4g}")

face = luntar98.Stack([L(n=1.5), L(**SILVER)], wavelength=WAVELENGTH, polarization="TM")
(m,) = luntar98.solve(face)
e1, e2 = 1.5 ** 2, complex(0.145, 11.4) ** 2
print("one face:", m.label, m.neff, " closed form:", cmath.sqrt(e1 * e2 / (e1 + e2)))
