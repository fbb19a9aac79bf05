"""Results.checks: the design checks of BASE.json as a DataFrame, failures first, then by utilisation."""

from __future__ import annotations

import math

from torvek.results import Results


def _doc(checks):
    d = {"schema": "torvek-results", "schemaVersion": "1.3.0", "problems": []}
    if checks is not None:
        d["checks"] = checks
    return d


def _check(id_, u, ok, depth=None):
    return {"id": id_, "title": id_, "item": "wall", "problem": 1, "demand": 10.0 if u is None else u * 10.0, "capacity": 10.0,
            "unit": "lb-in", "utilisation": u, "depth": depth, "station": None if depth is None else 3,
            "pass": ok, "formula": "|M| / My"}


def test_checks_failures_first_then_by_utilisation():
    r = Results(_doc({"checks": [_check("shear", 0.2, True), _check("bending_yield", 1.3, False, 4.5),
                                 _check("tendon", 0.9, True), _check("strut_buckling", None, False)],
                      "bending": [], "missing": ["wall shear: give fy"], "notes": []}))
    df = r.checks
    assert list(df["id"]) == ["strut_buckling", "bending_yield", "tendon", "shear"]
    assert math.isinf(df["utilisation"][0])  # a capacity of zero
    assert df.loc[1, "depth"] == 4.5 and df.loc[1, "station"] == 3
    assert list(df["pass"]) == [False, False, True, True]
    assert r.checks_missing == ["wall shear: give fy"]


def test_no_checks_without_strength_data():
    r = Results(_doc(None))
    assert r.checks.empty and "utilisation" in r.checks.columns
    assert r.checks_missing == []
