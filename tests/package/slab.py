"""The pip-installed package from a virtual environment: imported from that
environment (not from a build folder or the system's site folder), with
the metadata pip shows, and solving a symmetric slab whose guided TE modes
must satisfy the slab's eigenvalue equation
    kappa d = m pi + 2 atan(gamma / kappa),
kappa = k0 sqrt(n1^2 - neff^2), gamma = k0 sqrt(neff^2 - n2^2), one mode for
each order m below V / pi, V = k0 d sqrt(n1^2 - n2^2).
Usage: python slab.py CHECKOUT   (the version is checked against its CMake
project)"""

import importlib.metadata
import math
import pathlib
import re
import sys

import luntar98

here = pathlib.Path(luntar98.__file__).resolve()
assert pathlib.Path(sys.prefix).resolve() in here.parents, \
    f"luntar98 imported from {here}, not from the environment {sys.prefix}"

meta = importlib.metadata.metadata("luntar98")
cmake = (pathlib.Path(sys.argv[1]) / "CMakeLists.txt").read_text()
version = re.search(r"project\(luntar98\s+VERSION\s+([0-9.]+)", cmake).group(1)
assert meta["Name"] == "luntar98" and meta["Version"] == version, (meta["Name"], meta["Version"])
assert any(r.split()[0] == "numpy" for r in importlib.metadata.requires("luntar98"))

n1, n2, d, wavelength = 3.6, 3.4, 1.0, 0.85
k0 = 2 * math.pi / wavelength
stack = luntar98.Stack([luntar98.Layer(n=n2), luntar98.Layer(n=n1, thickness=d),
                        luntar98.Layer(n=n2)])
modes = luntar98.solve(stack, wavelength=wavelength, polarization="TE")
guided = math.floor(k0 * d * math.sqrt(n1**2 - n2**2) / math.pi) + 1
assert len(modes) == guided, (len(modes), guided)
for m, mode in enumerate(modes):
    neff = complex(mode.neff)
    assert mode.order == m and n2 < neff.real < n1 and abs(neff.imag) < 1e-12, mode
    kappa = k0 * math.sqrt(n1**2 - neff.real**2)
    gamma = k0 * math.sqrt(neff.real**2 - n2**2)
    residual = kappa * d - m * math.pi - 2 * math.atan(gamma / kappa)
    assert abs(residual) < 1e-9, (mode.label, residual)
    print(f"{mode.label} n_eff {neff.real:.12f}")
print(f"luntar98 {meta['Version']} from {here.parent}: {len(modes)} guided modes as the slab's equation has them")
