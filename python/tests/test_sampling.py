"""Monte Carlo sampling: the same seed gives the same numbers; distributions, truncation and
correlations as asked (moments recomputed from their formulas); bad definitions refused by name."""
from __future__ import annotations

import math

import numpy as np
import pytest

from torvek.sampling import SamplingError, sample

N = 40000


def test_same_seed_same_samples_other_seed_others():
    fields = {"a": {"dist": "normal", "mean": 30, "sd": 2}, "b": {"dist": "uniform", "low": 0, "high": 1}}
    one = sample(fields, 100, 11, [("a", "b", 0.3)])
    two = sample(fields, 100, 11, [("a", "b", 0.3)])
    other = sample(fields, 100, 12, [("a", "b", 0.3)])
    for k in fields:
        np.testing.assert_array_equal(one[k], two[k])
        assert not np.array_equal(one[k], other[k])


def test_normal_lognormal_uniform_moments():
    s = sample(
        {
            "n": {"dist": "normal", "mean": 32.0, "sd": 2.5},
            "ln": {"dist": "lognormal", "mean": 800.0, "sd": 240.0},
            "u": {"dist": "uniform", "low": 110.0, "high": 125.0},
        },
        N,
        5,
    )
    se = 4 / math.sqrt(N)  # four standard errors, in units of the sd
    assert s["n"].mean() == pytest.approx(32.0, abs=2.5 * se)
    assert s["n"].std() == pytest.approx(2.5, rel=0.03)
    assert s["ln"].mean() == pytest.approx(800.0, abs=240.0 * se)
    assert s["ln"].std() == pytest.approx(240.0, rel=0.05)
    assert (s["ln"] > 0).all()
    # The log of a lognormal is normal with sigma^2 = ln(1 + cov^2).
    assert np.log(s["ln"]).std() == pytest.approx(math.sqrt(math.log1p(0.3**2)), rel=0.03)
    assert s["u"].min() >= 110.0 and s["u"].max() <= 125.0
    assert s["u"].mean() == pytest.approx(117.5, abs=15 / math.sqrt(12) * se)
    assert s["u"].std() == pytest.approx(15 / math.sqrt(12), rel=0.03)


def test_truncated_normal_stays_in_bounds_with_the_truncated_mean():
    mu, sd, a, b = 30.0, 4.0, 27.0, 40.0
    s = sample({"phi": {"dist": "truncnormal", "mean": mu, "sd": sd, "low": a, "high": b}}, N, 9)["phi"]
    assert s.min() >= a and s.max() <= b
    # Mean of a truncated normal: mu + sd (pdf(alpha) - pdf(beta)) / (Phi(beta) - Phi(alpha)).
    alpha, beta = (a - mu) / sd, (b - mu) / sd
    pdf = lambda x: math.exp(-x * x / 2) / math.sqrt(2 * math.pi)  # noqa: E731
    cdf = lambda x: 0.5 * (1 + math.erf(x / math.sqrt(2)))  # noqa: E731
    expected = mu + sd * (pdf(alpha) - pdf(beta)) / (cdf(beta) - cdf(alpha))
    assert s.mean() == pytest.approx(expected, abs=4 * sd / math.sqrt(N))
    assert s.min() < a + 0.05 and s.max() > b - 2.0  # the whole range is reached


def test_correlation_between_properties_of_a_layer():
    fields = {
        "soil[0].phi": {"dist": "normal", "mean": 32, "sd": 2},
        "soil[0].gamma": {"dist": "normal", "mean": 120, "sd": 5},
        "soil[0].k": {"dist": "normal", "mean": 60, "sd": 10},
    }
    s = sample(fields, N, 3, [{"fields": ["soil[0].phi", "soil[0].gamma"], "rho": 0.7},
                               ("soil[0].phi", "soil[0].k", -0.4)])
    c = np.corrcoef(np.vstack([s[f] for f in fields]))
    assert c[0, 1] == pytest.approx(0.7, abs=0.02)
    assert c[0, 2] == pytest.approx(-0.4, abs=0.02)
    assert c[1, 2] == pytest.approx(0.0, abs=0.02)
    # The correlation does not disturb the marginals.
    assert s["soil[0].gamma"].std() == pytest.approx(5, rel=0.03)


@pytest.mark.parametrize(
    "fields, corr, words",
    [
        ({"a": {"dist": "weibull", "mean": 1, "sd": 1}}, [], "a: unknown distribution 'weibull'"),
        ({"a": {"dist": "normal", "mean": 1}}, [], "a: the normal distribution needs 'sd'"),
        ({"a": {"dist": "normal", "mean": 1, "sd": -1}}, [], "a: sd must be positive"),
        ({"a": {"dist": "lognormal", "mean": -5, "sd": 1}}, [], "positive mean"),
        ({"a": {"dist": "uniform", "low": 3, "high": 1}}, [], "low < high"),
        ({"a": {"dist": "truncnormal", "mean": 1, "sd": 1}}, [], "needs low and/or high"),
        ({"a": {"dist": "normal", "mean": 0, "sd": 1, "low": 50, "high": 60}}, [], "hold no probability"),
        ({"a": {"dist": "normal", "mean": 0, "sd": 1}}, [("a", "z", 0.5)], "z is not a sampled field"),
        ({"a": {"dist": "normal", "mean": 0, "sd": 1}, "b": {"dist": "normal", "mean": 0, "sd": 1}},
         [("a", "b", 1.5)], "strictly between -1 and 1"),
        ({f: {"dist": "normal", "mean": 0, "sd": 1} for f in "abc"},
         [("a", "b", 0.9), ("b", "c", 0.9), ("a", "c", -0.9)], "not positive definite"),
    ],
)
def test_bad_definitions_are_refused_by_name(fields, corr, words):
    with pytest.raises(SamplingError, match=words):
        sample(fields, 10, 1, corr)


def test_a_seed_is_required():
    with pytest.raises(SamplingError, match="needs a seed"):
        sample({"a": {"dist": "normal", "mean": 0, "sd": 1}}, 10, None)
