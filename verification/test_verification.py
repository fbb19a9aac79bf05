"""Tests of the verification runner: the published solutions against values
known from their sources, the readers against the golden plot files, and the
runner's verdicts (a case outside its tolerance fails the run)."""

import math
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import published  # noqa: E402
import torvek_files  # noqa: E402

ROOT = HERE.parent
TORVEK = os.environ.get("TORVEK_CLI", str(ROOT / "build" / "release" / "torvek"))


def test_published_constants_agree_with_their_closed_forms():
    # Hetenyi: the largest moment under an end load, 0.3224 P/beta at beta x = pi/4.
    beta = published.hetenyi_beta(1.0e4, 1.0e5)
    m = abs(published.hetenyi_free_load_moment(100.0, beta, math.pi / (4 * beta)))
    assert m == pytest.approx(0.3224 * 100.0 / beta, rel=2e-4)
    # Fixed end: M(0) = P/(2 beta).
    assert published.hetenyi_fixed_moment(100.0, beta, 0.0) == pytest.approx(50.0 / beta)
    # Beam-column: a small thrust amplifies by about 1/(1 - P/Pe); at P = Pe/2
    # the exact amplification lies just above that approximation, 2.0036.
    L, EI, q = 10.0, 1.0e5, 10.0
    pe = math.pi**2 * EI / L**2
    small = published.beam_column_udl_deflection(q, L, EI, 400.0)
    assert small == pytest.approx(5 * q * L**4 / (384 * EI) / (1 - 400.0 / pe), rel=1e-3)
    chi = published.beam_column_udl_deflection(q, L, EI, pe / 2) / (5 * q * L**4 / (384 * EI))
    assert chi == pytest.approx(2.0036, abs=1e-4)


def test_soil_criteria_at_their_defining_points():
    c, g, x, b, e50 = 20.0, 18.0, 2.0, 0.6, 0.01
    pu = min(3 + g * x / c + 0.5 * x / b, 9) * c * b
    y50 = 2.5 * e50 * b
    assert published.matlock_soft_clay(y50, c, g, x, b, e50) == pytest.approx(0.5 * pu)
    assert published.matlock_soft_clay(8 * y50, c, g, x, b, e50) == pytest.approx(pu)
    # Strong rock reaches b*s at 0.0024 b.
    assert published.strong_rock(0.0024 * 0.6, 20000.0, 0.6) == pytest.approx(0.6 * 10000.0)
    # Weak rock reaches pur at 16 yrm.
    pur = (1 - 50 / 150) * 5000 * 0.6 * (1 + 1.4 * 1.0 / 0.6)
    assert published.weak_rock(16 * 0.0005 * 0.6, 5000, 0.6, 1.0, 50, 0.0005, 2e5) == pytest.approx(pur)
    # Sand: the initial line at small deflections.
    assert published.sand_py(1e-7, 18, 5.5, 0.6, 35, 24430, 0.88, 0.5) == pytest.approx(24430 * 5.5 * 1e-7)


def test_surcharge_solutions():
    # A strip centred on the wall line: alpha2 = -alpha1.
    q, z = 20.0, 1.0
    a1 = math.atan(1.0 / z)
    expect = 2 * q / math.pi * (2 * a1 - math.sin(2 * a1))
    assert published.strip_elastic(q, 0.0, 2.0, z) == pytest.approx(expect)
    # The two forms of the point-load chart, each at its own m.
    assert published.terzaghi_point(100, 5, 0.6, 0.4) == pytest.approx(1.77 * 4 * 0.36 * 0.16 / 0.52**3)
    assert published.terzaghi_line(50, 5, 0.2, 0.4) == pytest.approx(0.2 * 10 * 0.4 / 0.32**2)
    # The slice above a depth: strictly above, also on a slice boundary.
    assert published.slice_depth(2.0, 10.5) == pytest.approx(38 * 0.0525)
    assert published.slice_depth(0.0525 * 10, 10.5) == pytest.approx(0.0525 * 9)


@pytest.mark.parametrize("name", ["cantilever_sand", "anchored_fhwa", "demo"])
def test_plot_reader_reads_every_station_of_the_golden_examples(name):
    plot = ROOT / "examples" / "golden" / f"{name}.plt"
    problems = torvek_files.read_plot_results(plot)
    assert problems, "no results block found"
    for p in problems:
        depths = [r.depth for r in p.rows]
        assert depths[0] == 0.0
        steps = {round(b - a, 6) for a, b in zip(depths, depths[1:])}
        assert len(steps) == 1, "station rows must be equally spaced"


def _case(tmp_path, published_expr):
    src = HERE / "04_simple_beam_point_load"
    dst = tmp_path / "cases" / "04_simple_beam_point_load"
    shutil.copytree(src, dst)
    text = (dst / "case.toml").read_text()
    text = text.replace('published = "P*L/4"', f'published = "{published_expr}"')
    (dst / "case.toml").write_text(text)
    return tmp_path / "cases"


def _run(tmp_path, cases):
    doc = tmp_path / "verification.md"
    proc = subprocess.run([sys.executable, str(HERE / "run_verification.py"), "--torvek", TORVEK,
                           "--work", str(tmp_path / "work"), "--doc", str(doc),
                           "--cases-dir", str(cases)], capture_output=True, text=True)
    return proc, doc.read_text()


@pytest.mark.skipif(not pathlib.Path(TORVEK).exists(), reason="torvek not built")
def test_a_case_within_its_tolerance_passes(tmp_path):
    proc, doc = _run(tmp_path, _case(tmp_path, "P*L/4"))
    assert proc.returncode == 0, proc.stdout
    assert "**Summary: 1 cases, 4 checks, 4 passed, 0 failed.**" in doc


@pytest.mark.skipif(not pathlib.Path(TORVEK).exists(), reason="torvek not built")
def test_a_value_outside_its_tolerance_fails_the_run(tmp_path):
    # 3E-4 off: three times the tolerance of the mid-span moment.
    proc, doc = _run(tmp_path, _case(tmp_path, "P*L/4*1.0003"))
    assert proc.returncode == 1
    assert "| moment at mid-span | 50.015 | 50 |" in doc and "**FAIL**" in doc


@pytest.mark.skipif(not pathlib.Path(TORVEK).exists(), reason="torvek not built")
def test_a_deck_the_engine_rejects_fails_the_run(tmp_path):
    cases = _case(tmp_path, "P*L/4")
    deck = cases / "04_simple_beam_point_load" / "deck.dat"
    deck.write_text(deck.read_text().replace("0 {L} 1\n", "0 12.0 1\n"))
    proc, doc = _run(tmp_path, cases)
    assert proc.returncode == 1
    assert "Could not be run" in doc and "OUTSIDE THE WALL" in doc
