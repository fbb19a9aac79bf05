"""Published solutions that the verification cases compare the engine with,
each written from its source (cited per function) and independent of the
engine's code. Units are whatever the case uses, consistently."""

import math

__all__ = [
    "beam_column_udl_deflection", "beam_column_udl_moment",
    "hetenyi_beta", "hetenyi_free_load_moment", "hetenyi_fixed_moment",
    "matlock_soft_clay", "stiff_clay_no_free_water", "stiff_clay_free_water_static",
    "sand_wedge", "sand_flow", "sand_py", "weak_rock", "strong_rock",
    "rankine_ka", "terzaghi_point", "terzaghi_line", "strip_elastic", "slice_depth",
]


# Timoshenko & Gere, Theory of Elastic Stability, 2nd ed. (1961), ch. 1:
# simply supported beam-column, uniform load q, axial thrust P,
# u = (L/2) sqrt(P/EI). Midspan deflection (5 q L^4 / 384 EI) chi(u) with
# chi(u) = 12 (2 sec u - 2 - u^2) / (5 u^4); midspan moment
# (q L^2 / 8) psi0(u) with psi0(u) = 2 (1 - cos u) / (u^2 cos u).
def beam_column_udl_deflection(q, L, EI, P):
    u = 0.5 * L * math.sqrt(P / EI)
    chi = 12.0 * (2.0 / math.cos(u) - 2.0 - u * u) / (5.0 * u ** 4)
    return 5.0 * q * L ** 4 / (384.0 * EI) * chi


def beam_column_udl_moment(q, L, EI, P):
    u = 0.5 * L * math.sqrt(P / EI)
    return q * L * L / 8.0 * 2.0 * (1.0 - math.cos(u)) / (u * u * math.cos(u))


# Hetenyi, Beams on Elastic Foundation (1946), semi-infinite beams:
# beta = (k / 4EI)^(1/4), k the foundation modulus per unit length of beam.
def hetenyi_beta(k, EI):
    return (k / (4.0 * EI)) ** 0.25


def hetenyi_free_load_moment(P, beta, x):
    """Free end, end load P: M(x) = -(P/beta) e^(-beta x) sin(beta x)."""
    return -(P / beta) * math.exp(-beta * x) * math.sin(beta * x)


def hetenyi_fixed_moment(P, beta, x):
    """End held against rotation, end load P:
    M(x) = (P / 2 beta) e^(-beta x) (cos beta x - sin beta x)."""
    return P / (2.0 * beta) * math.exp(-beta * x) * (math.cos(beta * x) - math.sin(beta * x))


# Matlock, H. (1970) Correlations for design of laterally loaded piles in
# soft clay. OTC 1204, static curve: pu = min(3 + g x/c + J x/b, 9) c b,
# y50 = 2.5 eps50 b, p = 0.5 pu (y/y50)^(1/3) up to 8 y50, pu beyond.
def matlock_soft_clay(y, c, gamma, x, b, eps50, J=0.5):
    pu = min(3.0 + gamma * x / c + J * x / b, 9.0) * c * b
    y50 = 2.5 * eps50 * b
    if y >= 8.0 * y50:
        return pu
    return 0.5 * pu * (y / y50) ** (1.0 / 3.0)


# Welch, R.C. and co-author (1972) Laterally loaded behavior of drilled
# shafts. Research Report 3-5-65-89, CFHR, University of Texas at Austin;
# static curve for stiff clay above the water table:
# pu = min((3 + g x/ca + 0.5 x/b) ca b, 9 c b), y50 = 2.5 eps50 b,
# p = 0.5 pu (y/y50)^(1/4) up to 16 y50, pu beyond.
def stiff_clay_no_free_water(y, c, ca, gamma, x, b, eps50):
    pu = min((3.0 + gamma * x / ca + 0.5 * x / b) * ca * b, 9.0 * c * b)
    y50 = 2.5 * eps50 * b
    if y >= 16.0 * y50:
        return pu
    return 0.5 * pu * (y / y50) ** 0.25


# (1975) Field testing and analysis of
# laterally loaded piles in stiff clay. OTC 2312, static curve:
# pc = min(2 ca b + g' b x + 2.83 ca x, 11 c b), y50 = eps50 b, As from the
# paper's figure, initial straight line p = (ks x) y.
def stiff_clay_free_water_static(y, c, ca, gamma, x, b, eps50, As, ks):
    pc = min(2.0 * ca * b + gamma * b * x + 2.83 * ca * x, 11.0 * c * b)
    y50 = eps50 * b
    a = As * y50
    if y <= a:
        p = 0.5 * pc * (y / y50) ** 0.5
    elif y <= 6.0 * a:
        p = pc * (0.5 * (y / y50) ** 0.5 - 0.055 * ((y - a) / a) ** 1.25)
    elif y <= 18.0 * a:
        p = 0.5 * pc * (6.0 * As) ** 0.5 - 0.411 * pc - 0.0625 / y50 * pc * (y - 6.0 * a)
    else:
        p = 0.5 * pc * (6.0 * As) ** 0.5 - 0.411 * pc - 0.75 * As * pc
    return min(p, ks * x * y)


# (1974) Analysis of laterally loaded
# piles in sand. OTC 2080: wedge (pst) and flow-around (psd) ultimate
# resistance, K0 = 0.4, alpha = phi/2, beta = 45 deg + phi/2.
def sand_wedge(gamma, x, b, phi_deg, K0=0.4):
    phi = math.radians(phi_deg)
    al, be = phi / 2.0, math.pi / 4.0 + phi / 2.0
    ka = math.tan(math.pi / 4.0 - phi / 2.0) ** 2
    t = math.tan
    return gamma * x * (K0 * x * t(phi) * math.sin(be) / (t(be - phi) * math.cos(al))
                        + t(be) / t(be - phi) * (b + x * t(be) * t(al))
                        + K0 * x * t(be) * (t(phi) * math.sin(be) - t(al)) - ka * b)


def sand_flow(gamma, x, b, phi_deg, K0=0.4):
    phi = math.radians(phi_deg)
    be = math.pi / 4.0 + phi / 2.0
    ka = math.tan(math.pi / 4.0 - phi / 2.0) ** 2
    return ka * b * gamma * x * (math.tan(be) ** 8 - 1.0) + K0 * b * gamma * x * math.tan(phi) * math.tan(be) ** 4


def sand_py(y, gamma, x, b, phi_deg, k, A, B):
    """Static curve: pu = A ps at yu = 3b/80, pm = B ps at ym = b/60, a
    straight line between, a parabola p = C y^(1/n) to ym, the initial line
    p = k x y up to where it meets the parabola."""
    ps = min(sand_wedge(gamma, x, b, phi_deg), sand_flow(gamma, x, b, phi_deg))
    pu, pm = A * ps, B * ps
    ym, yu = b / 60.0, 3.0 * b / 80.0
    m = (pu - pm) / (yu - ym)
    n = pm / (m * ym)
    C = pm / ym ** (1.0 / n)
    yk = (C / (k * x)) ** (n / (n - 1.0))
    if y <= yk:
        p = k * x * y
    elif y < ym:
        p = C * y ** (1.0 / n)
    elif y < yu:
        p = pm + m * (y - ym)
    else:
        p = pu
    return min(p, k * x * y)


# (1997) Analysis of laterally loaded piles in weak rock. J.
# Geotech. Geoenviron. Eng. 123(11), 1010-1017: pur = ar qur b (1 + 1.4 xr/b)
# for xr <= 3b, 5.2 ar qur b beyond; ar = 1 - 2/3 RQD/100; Kir = kir Eir with
# kir = 100 + 400 xr/(3b) (500 beyond 3b); yrm = krm b; p = Kir y up to yA,
# p = (pur/2)(y/yrm)^(1/4) beyond, at most pur.
def weak_rock(y, qur, b, xr, rqd, krm, Eir):
    ar = 1.0 - rqd / 150.0
    if xr <= 3.0 * b:
        pur = ar * qur * b * (1.0 + 1.4 * xr / b)
        kir = 100.0 + 400.0 * xr / (3.0 * b)
    else:
        pur = 5.2 * ar * qur * b
        kir = 500.0
    Kir = kir * Eir
    yrm = krm * b
    yA = (pur / (2.0 * yrm ** 0.25 * Kir)) ** (4.0 / 3.0)
    if y <= yA:
        return Kir * y
    return min(pur, 0.5 * pur * (y / yrm) ** 0.25)


# (1978) Field load tests of instrumented drilled
# shafts at Islamorada, Florida (strong, vuggy limestone): s = qu/2,
# p = 2000 s y up to y = 0.0004 b, then a line of slope 100 s up to the
# ultimate b s at y = 0.0024 b; beyond it the criterion gives no resistance
# (brittle fracture).
def strong_rock(y, qu, b):
    s = qu / 2.0
    y1 = 0.0004 * b
    if y < y1:
        return 2000.0 * s * y
    return 2000.0 * s * y1 + 100.0 * s * (y - y1)


# Rankine (1857): active coefficient of a level backfill.
def rankine_ka(phi_deg):
    return math.tan(math.radians(45.0 - phi_deg / 2.0)) ** 2


# Terzaghi (1954) Anchored bulkheads, Trans. ASCE 119, as tabulated in
# NAVFAC DM-7.02 (1986), ch. 3, Figure 11: horizontal pressure on a rigid
# wall of free height H from a point load QP or a line load QL at the
# distance m H from the wall, at the depth n H below the loaded surface.
def terzaghi_point(QP, H, m, n):
    if m <= 0.4:
        return 0.28 * QP / H ** 2 * n * n / (0.16 + n * n) ** 3
    return 1.77 * QP / H ** 2 * m * m * n * n / (m * m + n * n) ** 3


def terzaghi_line(QL, H, m, n):
    if m <= 0.4:
        return 0.20 * QL / H * n / (0.16 + n * n) ** 2
    return 1.28 * QL / H * m * m * n / (m * m + n * n) ** 2


# Elastic solution for a strip load q of width bs whose middle lies x from a
# rigid wall, doubled for the wall (Das, Principles of Foundation
# Engineering, lateral pressure from a strip surcharge):
# sigma = (2q/pi)(beta - sin beta cos 2 alpha).
def strip_elastic(q, x, bs, z):
    a1 = math.atan((x + bs / 2.0) / z)
    a2 = math.atan((x - bs / 2.0) / z)
    beta = a1 - a2
    return 2.0 * q / math.pi * (beta - math.sin(beta) * math.cos(a1 + a2))


def slice_depth(z, L, slices=200):
    """The deepest of `slices` equal slices of the wall length L that lies
    strictly above the depth z (the engine reads a surcharge there)."""
    dz = L / slices
    k = math.ceil(z / dz - 1e-9) - 1
    return k * dz
