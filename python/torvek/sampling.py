"""Monte Carlo samples of uncertain inputs: normal, lognormal and uniform
distributions, each optionally truncated, with correlations between them.

Correlations are imposed on standard normal variables (a Gaussian copula):
``z = L·e`` with ``L`` the Cholesky factor of the correlation matrix and ``e``
independent standard normals from numpy's ``Generator`` with the study's seed.
Each variable is then ``x = F⁻¹(F(a) + Φ(z)·(F(b) − F(a)))``, ``F`` its
distribution and ``[a, b]`` its truncation bounds. So the same seed gives the
same samples on any machine and any number of workers, a truncated variable
never leaves its bounds, and two properties of a layer (friction angle and
unit weight, say) move together as the correlation asks.

A distribution is a mapping::

    {"dist": "normal",    "mean": 32, "sd": 2,  "unit": "deg", "low": 26, "high": 38}
    {"dist": "lognormal", "mean": 800, "sd": 200, "unit": "psf"}   # mean and sd of the value itself
    {"dist": "uniform",   "low": 0.11, "high": 0.125, "unit": "kcf"}

``"truncnormal"`` and ``"trunclognormal"`` are the same as normal and lognormal and
require ``low`` and/or ``high``.
"""
from __future__ import annotations

import math
from collections.abc import Mapping, Sequence
from typing import Any

import numpy as np
from scipy import stats

__all__ = ["SamplingError", "Distribution", "sample"]

_DISTS = {"normal", "lognormal", "uniform", "truncnormal", "trunclognormal"}


class SamplingError(ValueError):
    """A distribution or correlation that cannot be sampled (the message names the field)."""


class Distribution:
    def __init__(self, field: str, definition: Mapping[str, Any]):
        self.field = field
        self.definition = dict(definition)
        dist = str(definition.get("dist", definition.get("distribution", ""))).lower().replace(" ", "").replace("-", "")
        if dist not in _DISTS:
            raise SamplingError(f"{field}: unknown distribution {definition.get('dist')!r} (use one of {sorted(_DISTS)})")
        self.unit = str(definition.get("unit", ""))
        low = definition.get("low")
        high = definition.get("high")
        if dist.startswith("trunc") and low is None and high is None:
            raise SamplingError(f"{field}: a truncated distribution needs low and/or high")
        dist = dist.removeprefix("trunc")
        self.dist = dist

        def num(key: str) -> float:
            if key not in definition:
                raise SamplingError(f"{field}: the {dist} distribution needs {key!r}")
            try:
                v = float(definition[key])
            except (TypeError, ValueError):
                raise SamplingError(f"{field}: {key} = {definition[key]!r} is not a number") from None
            if not math.isfinite(v):
                raise SamplingError(f"{field}: {key} = {definition[key]!r} is not finite")
            return v

        if dist == "normal":
            mean, sd = num("mean"), num("sd")
            if sd <= 0:
                raise SamplingError(f"{field}: sd must be positive, not {sd:g}")
            self.frozen = stats.norm(loc=mean, scale=sd)
        elif dist == "lognormal":
            mean, sd = num("mean"), num("sd")
            if mean <= 0 or sd <= 0:
                raise SamplingError(f"{field}: a lognormal needs a positive mean and sd (mean {mean:g}, sd {sd:g})")
            s2 = math.log1p((sd / mean) ** 2)
            self.frozen = stats.lognorm(s=math.sqrt(s2), scale=mean / math.sqrt(1.0 + (sd / mean) ** 2))
        else:  # uniform
            lo_u, hi_u = num("low"), num("high")
            if not lo_u < hi_u:
                raise SamplingError(f"{field}: uniform needs low < high (low {lo_u:g}, high {hi_u:g})")
            self.frozen = stats.uniform(loc=lo_u, scale=hi_u - lo_u)
            low = high = None
        self.low = -math.inf if low is None else float(low)
        self.high = math.inf if high is None else float(high)
        if not self.low < self.high:
            raise SamplingError(f"{field}: the truncation needs low < high (low {self.low:g}, high {self.high:g})")
        self.cdf_low = float(self.frozen.cdf(self.low)) if math.isfinite(self.low) else 0.0
        self.cdf_high = float(self.frozen.cdf(self.high)) if math.isfinite(self.high) else 1.0
        if self.cdf_high - self.cdf_low < 1e-12:
            raise SamplingError(f"{field}: the bounds [{self.low:g}, {self.high:g}] hold no probability")

    def from_normal(self, z: np.ndarray) -> np.ndarray:
        u = stats.norm.cdf(z)
        p = self.cdf_low + u * (self.cdf_high - self.cdf_low)
        x = self.frozen.ppf(p)
        return np.clip(x, self.low, self.high)


def _correlation_matrix(fields: Sequence[str], correlations: Sequence[Any]) -> np.ndarray:
    k = len(fields)
    pos = {f: i for i, f in enumerate(fields)}
    c = np.eye(k)
    for entry in correlations:
        if isinstance(entry, Mapping):
            pair = entry.get("fields")
            rho = entry.get("rho")
        else:
            *pair, rho = entry
        if not pair or len(pair) != 2:
            raise SamplingError(f"a correlation names two fields: {entry!r}")
        a, b = pair
        for f in (a, b):
            if f not in pos:
                raise SamplingError(f"correlation {a} ~ {b}: {f} is not a sampled field")
        if a == b:
            raise SamplingError(f"correlation {a} ~ {b}: a field with itself")
        try:
            r = float(rho)
        except (TypeError, ValueError):
            raise SamplingError(f"correlation {a} ~ {b}: rho = {rho!r} is not a number") from None
        if not -1.0 < r < 1.0:
            raise SamplingError(f"correlation {a} ~ {b}: rho must lie strictly between -1 and 1, not {r:g}")
        c[pos[a], pos[b]] = c[pos[b], pos[a]] = r
    return c


def sample(
    fields: Mapping[str, Mapping[str, Any]],
    n: int,
    seed: int,
    correlations: Sequence[Any] = (),
) -> dict[str, np.ndarray]:
    """``n`` samples of every field, in the order given; the same seed gives the same numbers."""
    if int(n) != n or n < 1:
        raise SamplingError(f"the number of samples must be a positive integer, not {n!r}")
    if seed is None:
        raise SamplingError("a Monte Carlo study needs a seed, so that it can be repeated")
    names = list(fields)
    dists = [Distribution(f, fields[f]) for f in names]
    corr = _correlation_matrix(names, correlations)
    try:
        chol = np.linalg.cholesky(corr)
    except np.linalg.LinAlgError:
        raise SamplingError(
            "the correlations are not consistent with one another (the correlation matrix is not positive definite)"
        ) from None
    rng = np.random.default_rng(int(seed))
    e = rng.standard_normal((int(n), len(names)))
    z = e @ chol.T
    return {f: d.from_normal(z[:, i]) for i, (f, d) in enumerate(zip(names, dists))}
