"""An independent guided-mode solver in plain Python, for checking and
timing the package: every guided mode of a lossless planar stack by
bisection on the number of zeros of the field.

For a trial effective index squared Q, the field y that decays into the top
cladding obeys (p y')' + k0^2 p (n^2 - Q) y = 0 with y and p y' continuous
(p = 1 in TE, 1/n^2 in TM). By the oscillation theorem its number of zeros
on the whole line is the number of guided modes with n_eff^2 > Q: the
zeros inside a layer are counted with the Pruefer angle, the one it may
have in the bottom cladding from the sign of the decaying combination
there. The mode of order m lies where that count steps from m + 1 to m.
"""

import math


def _count(n, t, k0, p, q):
    """Guided modes with n_eff^2 above q."""
    top = n[0] * n[0]
    g = k0 * math.sqrt(max(q - top, 0.0))
    y, w = 1.0, p[0] * g  # y and p y' at the top interface
    zeros = 0
    for i in range(1, len(n) - 1):
        a = n[i] * n[i] - q
        d = t[i]
        if a > 0.0:
            k = k0 * math.sqrt(a)
            # y = r sin(theta), p y' = p k r cos(theta): theta grows by k d.
            th0 = math.atan2(y, w / (p[i] * k))
            th1 = th0 + k * d
            zeros += math.floor(th1 / math.pi) - math.floor(th0 / math.pi)
            y, w = math.sin(th1), p[i] * k * math.cos(th1)
        else:
            gi = k0 * math.sqrt(-a)
            s0 = w / (p[i] * gi)
            x = gi * d
            if x < 30.0:
                y1 = y * math.cosh(x) + s0 * math.sinh(x)
                s1 = y * math.sinh(x) + s0 * math.cosh(x)
            else:  # the factor e^x / 2 dropped: only signs and ratios count
                e = math.exp(-2.0 * x)
                y1 = (y + s0) + e * (y - s0)
                s1 = (y + s0) - e * (y - s0)
            if y != 0.0 and (y1 == 0.0 or (y1 > 0.0) != (y > 0.0)):
                zeros += 1
            y, w = y1, p[i] * gi * s1
        m = max(abs(y), abs(w))
        if m > 0.0:
            y, w = y / m, w / m
    gb = k0 * math.sqrt(max(q - n[-1] * n[-1], 0.0))
    sb = w / (p[-1] * gb) if gb > 0.0 else math.copysign(math.inf, w)
    # y cosh + sb sinh has a zero below when sb and y differ in sign and
    # |sb| > |y|.
    if y * sb < 0.0 and abs(sb) > abs(y):
        zeros += 1
    return zeros


def modes(n, t, wavelength, polarization="TE"):
    """Effective indices of every guided mode, fundamental first.

    n, t: indices and thicknesses (um) of the layers, top cladding first
    (the claddings' thicknesses are ignored)."""
    k0 = 2.0 * math.pi / wavelength
    p = [1.0] * len(n) if polarization == "TE" else [1.0 / (x * x) for x in n]
    lo = max(n[0], n[-1]) ** 2
    hi = max(n) ** 2
    floor = lo * (1.0 + 1e-14)
    total = _count(n, t, k0, p, floor) if hi > floor else 0
    out = []
    for m in range(total):
        a, b = floor, hi  # count(a) > m >= count(b)
        while True:
            mid = 0.5 * (a + b)
            if mid <= a or mid >= b:
                break
            if _count(n, t, k0, p, mid) > m:
                a = mid
            else:
                b = mid
        out.append(math.sqrt(0.5 * (a + b)))
    return out
