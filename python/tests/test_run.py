"""torvek.run: every example against the JSON of a direct run of the executable, the kinds of
input, isolation (crash, hang, working folders) and bad inputs."""
from __future__ import annotations

import json
import os
import subprocess
import tempfile
import time
from pathlib import Path

import numpy as np
import pandas as pd
import pytest

import torvek
from conftest import EXAMPLES, MODELS, fake_engine

DECKS = sorted(EXAMPLES.glob("*.dat"))


def direct_json(exe: Path, deck: Path, out: Path) -> dict:
    """The BASE.json of the executable run by hand, without the package."""
    r = subprocess.run([str(exe), "--no-html", "-o", str(out), str(deck)], capture_output=True)
    assert r.returncode in (0, 1, 3), r.stderr  # completed, not closed, stopped: each writes BASE.json
    return json.loads((out / f"{deck.stem}.json").read_text())


@pytest.mark.parametrize("deck", DECKS, ids=[d.stem for d in DECKS])
def test_every_example_matches_its_json(torvek_exe, deck, tmp_path):
    expected = direct_json(torvek_exe, deck, tmp_path / "direct")
    res = torvek.run(deck)
    got = json.loads(res.to_json())
    # The same document but for the path of the input, which names the working folder.
    got.pop("input"), expected.pop("input")
    assert got == expected
    assert len(res.problems) == len(expected["problems"])
    for prob, pj in zip(res.problems, expected["problems"]):
        assert prob.outcome == pj["outcome"]
        units = pj["units"]
        st = prob.stations
        rows = pj["stations"]["rows"]
        assert len(st) == len(rows)
        # Column names carry the problem's units.
        assert st.columns[1] == f"depth ({units['depth']})"
        assert st.columns[2] == f"deflection ({units['deflection']})"
        assert st.columns[4] == f"moment ({units['moment']})"
        assert st.columns[5] == f"shear ({units['shear']})"
        if rows:
            np.testing.assert_array_equal(st.to_numpy(dtype=float), np.array(rows, dtype=float))
            # The extremes are the largest magnitudes of the table's columns.
            for key, col in (("deflection", 2), ("moment", 4), ("shear", 5)):
                e = prob.extremes[key]
                assert abs(e["value"]) == pytest.approx(np.abs(st.iloc[:, col]).max())
                assert e["unit"] == units[key]
            assert prob.toe_deflection == rows[-1][2]
        else:
            assert not prob.has_results
        sup = prob.supports
        assert len(sup) == len(pj["supports"]["tieBacks"]) + len(pj["supports"]["struts"])
        for _, row in sup.iterrows():
            key = "tieBacks" if row["kind"] == "tie-back" else "struts"
            a = next(a for a in pj["supports"][key] if a["number"] == row["number"])
            assert row[f"force_per_anchor ({units['force']})"] == a["forcePerAnchor"]
    assert res.warnings == expected["warnings"] + expected["readErrors"]
    assert res.stops == expected["stops"]


@pytest.mark.parametrize("model", sorted(MODELS.glob("*.toml")), ids=lambda p: p.stem)
def test_every_example_model_runs_as_its_deck(torvek_exe, model):
    """A model gives the station tables of the deck it was converted from (the model format's own promise)."""
    deck = EXAMPLES / f"{model.stem}.dat"
    from_model = torvek.run(model)
    from_deck = torvek.run(deck)
    assert [p.outcome for p in from_model.problems] == [p.outcome for p in from_deck.problems]
    for a, b in zip(from_model.problems, from_deck.problems):
        pd.testing.assert_frame_equal(a.stations, b.stations)


def test_inputs_of_every_kind_give_the_same_results(torvek_exe, tmp_path):
    path = MODELS / "cantilever_sand.toml"
    reference = torvek.run(path).stations
    model = torvek.Model.load(path)
    for given in (str(path), model, model.to_dict()):
        pd.testing.assert_frame_equal(torvek.run(given).stations, reference)
    deck_text = (EXAMPLES / "cantilever_sand.dat").read_text()
    pd.testing.assert_frame_equal(torvek.run(deck_text).stations, reference)


def test_workdir_keeps_the_files_and_no_workdir_leaves_nothing(torvek_exe, tmp_path, monkeypatch):
    keep = tmp_path / "kept"
    res = torvek.run(MODELS / "cantilever_sand.toml", keep)
    assert res.workdir == keep
    for ext in ("out", "mon", "plt", "json", "dat"):
        assert (keep / f"cantilever_sand.{ext}").is_file()
    scratch = tmp_path / "scratch"
    scratch.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(scratch))
    torvek.run(MODELS / "cantilever_sand.toml")
    with pytest.raises(torvek.AnalysisTimeout):
        torvek.run(MODELS / "cantilever_sand.toml", timeout=0.5, torvek=fake_engine(tmp_path, "sleep 30"))
    assert list(scratch.iterdir()) == []


def test_folders_left_by_killed_processes_are_swept(tmp_path):
    from torvek.engine import ABANDONED_AFTER_SECONDS, sweep_abandoned

    gone_process = subprocess.Popen(["true"])
    gone_process.wait()
    dead, alive = gone_process.pid, os.getpid()
    old, now = time.time() - 2 * ABANDONED_AFTER_SECONDS, time.time()

    def folder(name: str, age: float) -> Path:
        d = tmp_path / name
        d.mkdir()
        (d / "case.out").write_text("x")
        os.utime(d, (age, age))
        return d

    left = [folder(f"torvek-chunk-p{dead}-a1", old), folder(f"torvek-case7-p{dead}-b2", old), folder(f"torvek-p{dead}-c3", old)]
    kept = [
        folder(f"torvek-chunk-p{alive}-d4", old),  # its process still runs
        folder(f"torvek-chunk-p{dead}-e5", now),  # too recent to judge
        folder(f"results-p{dead}-f6", old),  # not a temporary analysis folder
    ]
    assert sorted(sweep_abandoned(tmp_path)) == sorted(left)
    assert all(d.is_dir() for d in kept) and not any(d.exists() for d in left)


def test_the_users_file_is_never_written_beside(torvek_exe, tmp_path):
    src = tmp_path / "wall.toml"
    src.write_text((MODELS / "cantilever_sand.toml").read_text())
    torvek.run(src)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["wall.toml"]


@pytest.mark.parametrize(
    "body, error, words",
    [
        ("sleep 30", torvek.AnalysisTimeout, "longer than 0.5 s"),
        ("kill -SEGV $$", torvek.EngineCrash, "SIGSEGV"),
        ("exit 1", torvek.EngineError, "wrote no results"),
    ],
    ids=["hang", "crash", "no results"],
)
def test_a_crash_or_hang_is_an_exception_not_the_end_of_the_caller(tmp_path, body, error, words):
    exe = fake_engine(tmp_path, body)
    with pytest.raises(error, match=words):
        torvek.run(MODELS / "cantilever_sand.toml", timeout=0.5, torvek=exe)


def test_a_hang_is_ended_with_what_it_started(tmp_path):
    # The engine's process group is killed: a child it started does not outlive the time limit.
    marker = tmp_path / "child-alive"
    exe = fake_engine(tmp_path, f"(sleep 2; touch {marker}) & sleep 30")
    with pytest.raises(torvek.AnalysisTimeout):
        torvek.run(MODELS / "cantilever_sand.toml", timeout=0.3, torvek=exe)
    import time

    time.sleep(2.5)
    assert not marker.exists()


def test_missing_executable_says_how_to_get_one(tmp_path):
    with pytest.raises(torvek.EngineNotFound, match="TORVEK_EXE"):
        torvek.run(MODELS / "cantilever_sand.toml", torvek=tmp_path / "nothing-here")


@pytest.mark.parametrize(
    "edit, words",
    [
        (lambda t: t.replace('phi = "30 deg"', 'phi = "30 dog"', 1), r"\[\[soil\]\] 1, phi: \"30 dog\": unknown unit 'dog'"),
        (lambda t: t.replace('excavation = "120 in"\n', "", 1), r"\[wall\], excavation: missing"),
    ],
    ids=["bad unit", "missing field"],
)
def test_model_errors_raise_with_file_line_and_field(torvek_exe, tmp_path, edit, words):
    src = tmp_path / "wall.toml"
    src.write_text(edit((MODELS / "cantilever_sand.toml").read_text()))
    with pytest.raises(torvek.ModelError, match=words) as info:
        torvek.run(src)
    # The message names the user's file and the line, not a copy in a working folder.
    assert str(src) + ":" in str(info.value)
    assert info.value.errors and all(str(src) in e for e in info.value.errors)


def test_a_deck_with_an_input_error_is_a_stopped_result_or_an_exception(torvek_exe, tmp_path):
    lines = (EXAMPLES / "cantilever_sand.dat").read_text().splitlines(keepends=True)
    lines[2] = "abc" + lines[2][2:]  # first value of the geometry record, line 3
    text = "".join(lines)
    res = torvek.run(text)
    assert res.outcome == "stopped" and not res.ok
    assert len(res.stops) == 1 and "LINE 3" in res.stops[0] and "'abc'" in res.stops[0]
    assert res.stops[0] in res.reason
    with pytest.raises(ValueError, match="no problem of this run has results"):
        res.stations
    with pytest.raises(torvek.InputError, match="LINE 3") as info:
        torvek.run(text, check=True)
    assert info.value.messages == res.stops


def test_a_deck_asking_for_an_echo_only_is_no_error_and_has_no_results(torvek_exe, tmp_path):
    lines = (EXAMPLES / "demo.dat").read_text().splitlines(keepends=True)
    lines[2] = lines[2].replace(" 100 0 0 0", " -1 0 0 0")  # a negative iteration limit, line 3
    res = torvek.run("".join(lines), check=True)
    assert res.ended_normally and not res.stops and not res.ok
    assert res.outcome == "echoOnly" and res.problems[0].outcome == "echoOnly"
    assert "stops after its echo by its own request" in res.reason
    with pytest.raises(ValueError, match="no problem of this run has results"):
        res.stations


def test_results_plot_and_json(torvek_exe, tmp_path):
    res = torvek.run(EXAMPLES / "two_stage_results.dat")
    fig = res.plot()
    axes = fig.get_axes()
    assert len(axes) == 4
    assert [ax.get_xlabel() for ax in axes] == ["deflection (in)", "moment (lb-in)", "shear (lb)", "soil reaction (lb/in)"]
    assert axes[0].get_ylabel() == "depth (ft)"
    assert axes[0].yaxis_inverted()
    # One curve per stage, holding the stage's own numbers.
    lines = axes[1].get_lines()
    curves = [ln for ln in lines if len(ln.get_xdata()) > 2]
    assert len(curves) == 2
    for ln, prob in zip(curves, res.problems):
        np.testing.assert_array_equal(ln.get_xdata(), prob.stations["moment (lb-in)"].to_numpy())
    fig.savefig(tmp_path / "diagrams.png")
    again = torvek.Results.from_json(res.to_json(tmp_path / "r.json"))
    assert again.data == res.data
    assert torvek.Results.from_json(tmp_path / "r.json").data == res.data


def test_results_refuse_another_schema_major():
    doc = {"schema": "torvek-results", "schemaVersion": "2.0.0", "problems": []}
    with pytest.raises(ValueError, match="2.0.0 is not supported"):
        torvek.Results(doc)


MODEL_FILES = sorted(MODELS.glob("*.toml"))


def _document(res: torvek.Results) -> dict:
    doc = dict(res.data)
    doc.pop("input")  # the isolated run names its working folder's copy
    return doc


@pytest.mark.parametrize("model", MODEL_FILES, ids=[m.stem for m in MODEL_FILES])
def test_in_process_and_isolated_runs_give_the_same_results(torvek_exe, model):
    isolated = torvek.run(model, isolated=True)
    in_process = torvek.run(model)
    assert _document(in_process) == _document(isolated)
    # The same analysis whatever form the model comes in.
    m = torvek.Model.load(model)
    assert _document(torvek.run(m)) == _document(in_process)
    assert torvek.run(m.to_dict()).data["problems"] == in_process.data["problems"]


def test_in_process_runs_on_threads_give_each_its_own_results(torvek_exe):
    from concurrent.futures import ThreadPoolExecutor

    inputs = [*MODEL_FILES[:6], *DECKS[:6]] * 3
    serial = [_document(torvek.run(p)) for p in inputs]
    with ThreadPoolExecutor(max_workers=4) as pool:
        threaded = list(pool.map(lambda p: _document(torvek.run(p)), inputs))
    assert threaded == serial


def test_in_process_run_makes_no_file_unless_given_a_folder(torvek_exe, tmp_path, monkeypatch):
    scratch = tmp_path / "scratch"
    scratch.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(scratch))
    monkeypatch.setenv("TMPDIR", str(scratch))
    monkeypatch.chdir(tmp_path)
    before = sorted(tmp_path.rglob("*"))
    res = torvek.run(MODELS / "anchored_fhwa.toml")
    assert res.ok and res.workdir is None
    assert sorted(tmp_path.rglob("*")) == before
    kept = tmp_path / "kept"
    res = torvek.run(MODELS / "anchored_fhwa.toml", kept, html=True)
    for ext in ("dat", "out", "plt", "mon", "json", "html"):
        assert (kept / f"anchored_fhwa.{ext}").is_file(), ext
    assert json.loads((kept / "anchored_fhwa.json").read_text())["problems"] == res.data["problems"]


def test_a_model_error_in_process_names_the_file_line_and_field(torvek_exe, tmp_path):
    bad = tmp_path / "bad.toml"
    bad.write_text((MODELS / "cantilever_sand.toml").read_text().replace('"30 deg"', '"30 dog"', 1))
    with pytest.raises(torvek.ModelError) as in_process:
        torvek.run(bad)
    with pytest.raises(torvek.ModelError) as isolated:
        torvek.run(bad, isolated=True)
    assert in_process.value.errors == isolated.value.errors
    assert f"{bad}:" in in_process.value.errors[0] and "unknown unit 'dog'" in in_process.value.errors[0]


@pytest.mark.parametrize("how", ["argument", "model"])
def test_robust_iteration_in_process_as_isolated(torvek_exe, how):
    if how == "argument":
        # The weak-rock shaft whose two-cycle grows back: the robust iteration closes it.
        given = EXAMPLES.parent / "tests" / "iteration_walls" / "two_cycle_regrows_weak_rock_shaft.dat"
        robust = True
    else:
        # A model asks for it by its own key, which its deck does not carry.
        data = torvek.Model.load(MODELS / "demo.toml").to_dict()
        data.setdefault("analysis", {})["iteration"] = "robust"
        given, robust = torvek.Model.from_dict(data), False
    in_process = torvek.run(given, robust=robust)
    isolated = torvek.run(given, robust=robust, isolated=True)
    assert in_process.problems[0].robust_iteration is not None
    assert in_process.data["problems"] == isolated.data["problems"]
    plain = torvek.run(given, isolated=False) if how == "argument" else None
    if plain is not None:
        assert plain.problems[0].robust_iteration is None
