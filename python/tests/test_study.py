"""Studies on a local Dask cluster of 2 workers: grids and Monte Carlo giving the same table twice,
failed and non-closing cases as rows with their reasons, resuming, and the loss of a worker."""
from __future__ import annotations

import json
import logging
import os
import signal

import numpy as np
import pandas as pd
import pytest

import torvek
from conftest import MODELS
from torvek.model import FieldError
from torvek.sampling import sample
from torvek.studies import StudyError

CANTILEVER = MODELS / "cantilever_sand.toml"
ANCHORED = MODELS / "anchored_fhwa.toml"
SECTION_I = "wall.section[0].cross_section.I"

GRID = {SECTION_I: ["1 in4", "20 in4", "84.4 in4"], "soil[0].phi": {"values": [30, 34], "unit": "deg"}}
MC = {
    "n": 12,
    "seed": 20261214,
    "fields": {
        "soil[0].phi": {"dist": "normal", "mean": 32, "sd": 2, "unit": "deg", "low": 27, "high": 37},
        "soil[0].gamma": {"dist": "lognormal", "mean": 0.07, "sd": 0.004, "unit": "pci"},
    },
    "correlations": [("soil[0].phi", "soil[0].gamma", 0.5)],
}


def test_grid_study_table(client, tmp_path):
    st = torvek.study(CANTILEVER, vary=GRID, client=client, folder=tmp_path / "a")
    t = st.table
    assert len(t) == 6
    # Values given with one unit become a numeric column named with it.
    assert list(t.columns[:3]) == ["case", f"{SECTION_I} (in4)", "soil[0].phi (deg)"]
    assert list(t[f"{SECTION_I} (in4)"]) == [1, 1, 20, 20, 84.4, 84.4]
    assert list(t["soil[0].phi (deg)"]) == [30, 34] * 3
    # The weakest section lets the wall deflect past the allowed deflection: a row with its reason.
    weak = t[t[f"{SECTION_I} (in4)"] == 1]
    assert set(weak["outcome"]) == {"deflectionExceeded"}
    assert weak["reason"].str.contains("MAX ALLOWABLE DEFLECTION EXCEEDED").all()
    # Every completed row holds the outputs of a direct run of the model with that change.
    model = torvek.Model.load(CANTILEVER)
    for _, row in t[t["outcome"] == "completed"].iterrows():
        m = model.copy()
        m.set(SECTION_I, f"{row[f'{SECTION_I} (in4)']} in4")
        m.set("soil[0].phi", f"{row['soil[0].phi (deg)']} deg")
        direct = torvek.run(m)
        p = direct.problems[0]
        assert row["max_deflection (in)"] == p.extremes["deflection"]["value"]
        assert row["max_moment (lb-in)"] == p.extremes["moment"]["value"]
        assert row["toe_deflection (in)"] == p.stations["deflection (in)"].iloc[-1]
    assert (tmp_path / "a" / "table.csv").is_file()
    again = torvek.study(CANTILEVER, vary=GRID, client=client, folder=tmp_path / "b")
    pd.testing.assert_frame_equal(again.table, t)
    fig = st.plot("max_moment", SECTION_I)
    assert fig.get_axes()[0].get_xlabel() == f"{SECTION_I} (in4)"
    assert fig.get_axes()[0].get_ylabel() == "max_moment (lb-in)"


def test_monte_carlo_with_a_fixed_seed_gives_the_same_table_twice(client, tmp_path):
    one = torvek.study(ANCHORED, samples=MC, client=client, limits={"max_deflection": 0.2})
    two = torvek.study(ANCHORED, samples=MC, client=client, limits={"max_deflection": 0.2})
    pd.testing.assert_frame_equal(one.table, two.table)
    t = one.table
    assert (t["outcome"] == "completed").all()
    # The inputs are the sampler's numbers at full precision.
    expected = sample(MC["fields"], MC["n"], MC["seed"], MC["correlations"])
    np.testing.assert_array_equal(t["soil[0].phi (deg)"].to_numpy(), expected["soil[0].phi"])
    np.testing.assert_array_equal(t["soil[0].gamma (pci)"].to_numpy(), expected["soil[0].gamma"])
    assert "tie-back 1 force (lb)" in t.columns
    # Summary and exceedance recomputed from the table.
    s = one.summary()
    assert s.loc["max_moment (lb-in)", "mean"] == pytest.approx(t["max_moment (lb-in)"].mean())
    p = (t["max_deflection (in)"].abs() > 0.2).mean()
    assert one.probability_of_exceeding("max_deflection", 0.2) == pytest.approx(p)
    assert one.exceedance()["probability"].iloc[0] == pytest.approx(p)
    assert len(one.histogram("max_deflection").get_axes()) == 1
    assert len(one.exceedance_curve("max_deflection").get_axes()) == 1


def test_failed_cases_are_rows_and_count_as_exceeding(client):
    st = torvek.study(CANTILEVER, vary={SECTION_I: ["1 in4", "84.4 in4"], "soil[0].phi": ["30 deg", "30 dog"]},
                      client=client, outputs=["max_deflection"])
    # Values in more than one unit stay as given.
    t = st.table.set_index([f"{SECTION_I} (in4)", "soil[0].phi"])
    assert t.loc[(84.4, "30 dog"), "outcome"] == "model error"
    assert "unknown unit 'dog'" in t.loc[(84.4, "30 dog"), "reason"]
    assert t.loc[(1, "30 deg"), "outcome"] == "deflectionExceeded"
    assert t.loc[(84.4, "30 deg"), "outcome"] == "completed"
    # Three of four did not complete: conservative by default, or left out.
    assert st.probability_of_exceeding("max_deflection", 100.0) == 0.75
    assert st.probability_of_exceeding("max_deflection", 100.0, failed="ignore") == 0.0


def test_a_timed_out_case_is_a_row(client, tmp_path):
    from conftest import fake_engine

    st = torvek.study(CANTILEVER, vary={"soil[0].phi": ["30 deg"]}, client=client, timeout=0.5,
                      torvek=fake_engine(tmp_path, "sleep 20"))
    assert st.table["outcome"].tolist() == ["timeout"]
    assert "longer than 0.5 s" in st.table["reason"].iloc[0]


@pytest.mark.parametrize(
    "kwargs, error, words",
    [
        ({"vary": {"wall.toe": ["42 ft"]}}, FieldError, "wall has no field 'toe'"),
        ({"vary": {"wall.height": [30]}}, FieldError, "carries a unit"),
        ({"vary": {"wall.height": {"values": ["30 ft"], "unit": "ft"}}}, StudyError, "already carries a unit"),
        ({"vary": {}}, StudyError, "needs fields to vary or to sample"),
        ({"vary": {"wall.height": ["30 ft"]}, "outputs": ["max_bending"]}, StudyError, "unknown output 'max_bending'"),
        ({"samples": {"n": 5, "seed": 1, "fields": {"soil[0].phi": {"dist": "normal", "mean": 30}}}},
         ValueError, "needs 'sd'"),
    ],
)
def test_bad_studies_are_refused_before_running(kwargs, error, words):
    with pytest.raises(error, match=words):
        torvek.study(CANTILEVER, client=object(), **kwargs)  # no analysis may reach the client


def test_resume_runs_only_the_unfinished_cases(client, tmp_path):
    folder = tmp_path / "s"
    vary = {"soil[0].phi": {"start": 28, "stop": 36, "num": 9, "unit": "deg"}}
    full = torvek.study(CANTILEVER, vary=vary, client=client, folder=folder)
    rows = folder / "rows.jsonl"
    lines = rows.read_text().splitlines(keepends=True)
    assert len(lines) == 9
    # Stopped after four cases, the fifth cut short while being written.
    rows.write_text("".join(lines[:4]) + lines[4][:20])
    resumed = torvek.study(CANTILEVER, vary=vary, client=client, folder=folder)
    after = rows.read_text().splitlines(keepends=True)
    kept = [ln for ln in after if ln.endswith("\n") and ln.startswith("{") and ln.rstrip().endswith("}")]
    assert after[:4] == lines[:4]  # the finished cases were not run again
    assert sorted(json.loads(ln)["case"] for ln in kept) == list(range(9))
    assert len(kept) == 9
    pd.testing.assert_frame_equal(resumed.table, full.table)
    # A finished study resumes to its table without running anything.
    assert torvek.study(CANTILEVER, vary=vary, client=object(), folder=folder).table.equals(full.table)
    with pytest.raises(StudyError, match="different study"):
        torvek.study(CANTILEVER, vary={"soil[0].phi": ["31 deg"]}, client=client, folder=folder)
    fresh = torvek.study(CANTILEVER, vary={"soil[0].phi": ["31 deg"]}, client=client, folder=folder, fresh=True)
    assert len(fresh.table) == 1


def test_losing_a_worker_mid_study_loses_no_row(torvek_exe):
    from distributed import Client, LocalCluster

    cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0",
                           silence_logs=logging.CRITICAL)
    client = Client(cluster)
    try:
        pids = client.run(os.getpid)
        victim = sorted(pids.values())[0]
        killed = []

        def progress(done: int, total: int) -> None:
            if done >= 5 and not killed:
                os.kill(victim, signal.SIGKILL)
                killed.append(done)

        vary = {"soil[0].phi": {"start": 26, "stop": 36, "num": 30, "unit": "deg"},
                "support[0].prestress": ["15000 lbf", "25000 lbf"]}
        st = torvek.study(ANCHORED, vary=vary, client=client, progress=progress)
        assert len(killed) == 1 and killed[0] < 60
        assert victim not in client.run(os.getpid).values()
        t = st.table
        assert len(t) == 60 and list(t["case"]) == list(range(60))
        assert (t["outcome"] == "completed").all(), t[t["outcome"] != "completed"][["case", "outcome", "reason"]]
        assert t["max_deflection (in)"].notna().all()
    finally:
        client.close()
        cluster.close()


def test_fields_varied_together(client):
    """The toe and the bottom of the wall section move together; the toe alone above the section's bottom is a model error."""
    wall = MODELS.parent / "studies" / "cantilever_wall.toml"
    st = torvek.study(wall, vary={("wall.toe", "wall.section[0].bottom"): {"values": [24, 30], "unit": "ft"}},
                      client=client, outputs=["max_deflection", "toe_deflection"])
    t = st.table
    assert list(t["wall.toe (ft)"]) == [24, 30] and list(t["wall.section[0].bottom (ft)"]) == [24, 30]
    assert (t["outcome"] == "completed").all()
    for _, row in t.iterrows():
        m = torvek.Model.load(wall)
        m.set("wall.toe", f"{row['wall.toe (ft)']} ft")
        m.set("wall.section[0].bottom", f"{row['wall.toe (ft)']} ft")
        res = torvek.run(m)
        assert res.stations["depth (ft)"].iloc[-1] == row["wall.toe (ft)"]
        assert row["toe_deflection (in)"] == res.stations["deflection (in)"].iloc[-1]
    # The section reaching past the toe: the model refuses it, at its line, before the engine runs.
    alone = torvek.study(wall, vary={"wall.toe": ["24 ft"]}, client=client)
    assert alone.table["outcome"].tolist() == ["model error"]
    with pytest.raises(StudyError, match="varied twice: wall.toe"):
        torvek.study(wall, vary={("wall.toe", "wall.toe"): ["30 ft"]}, client=object())


def test_the_example_study_files(client, tmp_path):
    from torvek.studies import build_cases
    from torvek.studyfile import load_study_file

    studies = MODELS.parent / "studies"
    kw = load_study_file(studies / "anchored_monte_carlo.toml")
    cases, inputs = build_cases(kw["model"], kw["vary"], kw["samples"])
    assert len(cases) == 2 * 500
    assert inputs == ["support[0].prestress", "soil[0].phi", "soil[0].gamma", "soil[1].phi"]
    assert set(kw["limits"]) == {"max_deflection", "tie-back 1 force"}
    kw = load_study_file(studies / "embedment.toml")
    kw["folder"] = tmp_path / "embedment"
    st = torvek.study(kw.pop("model"), kw.pop("vary"), kw.pop("samples"), client=client,
                      **{k: v for k, v in kw.items() if k not in ("workers", "scheduler")})
    assert len(st.table) == 18 and (st.table["outcome"] == "completed").all()
    # A stronger sand deflects the wall less, at every embedment.
    for _, g in st.table.groupby("wall.toe (ft)"):
        assert g.sort_values("soil[0].phi (deg)")["max_deflection (in)"].is_monotonic_decreasing


def test_a_study_on_a_running_scheduler(client, tmp_path):
    """--scheduler / scheduler=: the same study on a cluster found by its address, from the command too."""
    address = client.scheduler.address
    vary = {"soil[0].phi": {"values": [30, 33], "unit": "deg"}}
    here = torvek.study(CANTILEVER, vary=vary, client=client)
    there = torvek.study(CANTILEVER, vary=vary, scheduler=address)
    pd.testing.assert_frame_equal(here.table, there.table)
    (tmp_path / "s.toml").write_text(
        f'model = "{CANTILEVER}"\nfolder = "out"\n[[vary]]\nfield = "soil[0].phi"\nvalues = [30, 33]\nunit = "deg"\n')
    import subprocess

    from conftest import REPO

    r = subprocess.run(["/usr/bin/python3", "-m", "torvek", "study", "s.toml", "-q", "--no-plots", "--scheduler", address],
                       cwd=tmp_path, env=dict(os.environ, PYTHONPATH=str(REPO / "python")),
                       capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stderr
    table = pd.read_csv(tmp_path / "out" / "table.csv")
    assert list(table["max_deflection (in)"]) == list(here.table["max_deflection (in)"])


# A chunk of cases through one `torvek run MODEL...`: a grid holding completed, non-closing,
# stopped and model-error cases.
WALL = MODELS.parent / "studies" / "cantilever_wall.toml"
CHUNK_CASES = [
    (0, [("wall.toe", "30 ft"), ("soil[0].phi", "30 deg")]),
    (1, [("wall.excavation", "30 ft"), ("soil[0].phi", "34 deg")]),  # no soil below the excavation: stopped
    (2, [("wall.toe", "30 ft"), ("soil[0].gamma", "120 ft")]),  # a model error (a length for a unit weight)
    (3, [("wall.toe", "30 ft"), ("wall.section[0].cross_section.I", "1 in4")]),  # deflection exceeded
    (4, [("wall.toe", "30 ft"), ("soil[0].phi", "36 deg")]),
]


def _without_seconds(rows):
    return [{k: v for k, v in r.items() if k != "seconds"} for r in rows]


def test_a_chunk_through_one_process_gives_the_rows_of_single_runs(torvek_exe):
    from torvek.studies import OUTPUTS, run_case, run_cases

    text = WALL.read_text()
    single = [run_case(cid, ch, text, OUTPUTS, 60, None) for cid, ch in CHUNK_CASES]
    batched = run_cases(CHUNK_CASES, text, OUTPUTS, 60, None)
    assert [r["outcome"] for r in single] == ["completed", "stopped", "model error", "deflectionExceeded",
                                               "completed"]
    assert _without_seconds(batched) == _without_seconds(single)
    assert all(r["seconds"] > 0 for r in batched)


def test_a_batch_that_crashes_midway_still_gives_every_row(torvek_exe, tmp_path):
    """The fake engine runs the first two models of a batch, then dies; the rest run one by one."""
    from conftest import fake_engine
    from torvek.studies import OUTPUTS, run_case, run_cases

    log = tmp_path / "calls"
    crashing = fake_engine(tmp_path, f"""echo "$*" >> '{log}'
if [ "$4" != "-o" ] && [ $# -gt 3 ]; then
  '{torvek_exe}' run --no-html "$3" "$4"
  kill -SEGV $$
fi
exec '{torvek_exe}' "$@\"""")
    text = WALL.read_text()
    rows = run_cases(CHUNK_CASES, text, OUTPUTS, 60, str(crashing))
    single = [run_case(cid, ch, text, OUTPUTS, 60, None) for cid, ch in CHUNK_CASES]
    assert _without_seconds(rows) == _without_seconds(single)
    calls = log.read_text().splitlines()
    # One batch of the five cases, then alone the three the crash left (the model error among them).
    assert len(calls) == 4 and len(calls[0].split()) == 2 + len(CHUNK_CASES)
    assert all(c.split()[3] == "-o" for c in calls[1:])
    assert sum("case2-" in c for c in calls[1:]) == 1


def test_a_study_gives_the_same_table_in_chunks_and_case_by_case(client):
    vary = {"wall.toe": ["24 ft", "30 ft"], "soil[0].phi": {"values": [30, 33, 36], "unit": "deg"}}
    one = torvek.study(WALL, vary=vary, client=client, chunk=1)
    chunked = torvek.study(WALL, vary=vary, client=client, chunk=4)
    pd.testing.assert_frame_equal(chunked.table, one.table)
    assert set(one.table["outcome"]) == {"completed", "model error"}


def _cluster(n: int):
    from distributed import Client, LocalCluster

    cluster = LocalCluster(n_workers=n, threads_per_worker=1, processes=True, dashboard_address=":0",
                           silence_logs=logging.CRITICAL)
    return Client(cluster), cluster


MC_ANCHORED = {
    "n": 40,
    "seed": 7,
    "fields": {
        "soil[0].phi": {"dist": "normal", "mean": 32, "sd": 2, "unit": "deg", "low": 27, "high": 37},
        "support[0].prestress": {"dist": "uniform", "low": 12000, "high": 30000, "unit": "lbf"},
    },
}


def test_the_same_table_on_one_worker_on_four_and_isolated(client):
    tables = []
    for n in (1, 4):
        c, cluster = _cluster(n)
        try:
            tables.append(torvek.study(ANCHORED, samples=MC_ANCHORED, client=c, chunk=3).table)
        finally:
            c.close()
            cluster.close()
    isolated = torvek.study(ANCHORED, samples=MC_ANCHORED, client=client, isolated=True).table
    assert (tables[0]["outcome"] == "completed").all()
    pd.testing.assert_frame_equal(tables[0], tables[1])
    pd.testing.assert_frame_equal(tables[0], isolated)


def test_an_engine_crash_and_a_hang_each_cost_a_worker_not_a_row(torvek_exe, monkeypatch):
    # Workers whose compiled module crashes on one case and hangs on another (the module's test hook).
    monkeypatch.setenv("TORVEK_TEST_FAULT", "crash:33.3125;hang:29.6875")
    c, cluster = _cluster(2)
    try:
        before = set(c.run(os.getpid).values())
        phis = ["28 deg", "29.6875 deg", "31 deg", "33.3125 deg", "35 deg", "36 deg"]
        st = torvek.study(CANTILEVER, vary={"soil[0].phi": phis}, client=c, chunk=2, timeout=3)
        t = st.table
        assert list(t["case"]) == list(range(6))
        by_phi = dict(zip(t["soil[0].phi (deg)"], t["outcome"]))
        assert by_phi.pop(29.6875) == "timeout"
        assert "longer than 3 s" in t.loc[t["soil[0].phi (deg)"] == 29.6875, "reason"].iloc[0]
        # The case that crashed the module ran again in a process of its own, where it completes.
        assert set(by_phi.values()) == {"completed"}
        m = torvek.Model.load(CANTILEVER)
        m.set("soil[0].phi", "33.3125 deg")
        expected = torvek.run(m, isolated=True).extremes["deflection"]["value"]
        assert t.loc[t["soil[0].phi (deg)"] == 33.3125, "max_deflection (in)"].iloc[0] == expected
        assert len(before - set(c.run(os.getpid).values())) >= 2  # both workers went and were replaced
    finally:
        c.close()
        cluster.close()


def test_a_study_on_a_full_disk_cleans_up_then_resumes(tmp_path, monkeypatch):
    import multiprocessing
    import subprocess

    from torvek.studies import StudyDiskFull

    if os.geteuid() != 0:
        pytest.skip("mounting a small tmpfs needs root")
    disk = tmp_path / "disk"
    disk.mkdir()
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=12k", "tmpfs", str(disk)], capture_output=True).returncode:
        pytest.skip("cannot mount a tmpfs here")
    try:
        vary = {"soil[0].phi": {"start": 26, "stop": 36, "num": 60, "unit": "deg"},
                "wall.excavation": ["10 ft", "12 ft"]}
        # The study's temporary and guard folders, on this process and its workers, go here.
        scratch = tmp_path / "scratch"
        scratch.mkdir()
        monkeypatch.setenv("TMPDIR", str(scratch))
        import tempfile

        monkeypatch.setattr(tempfile, "tempdir", str(scratch))
        children = set(multiprocessing.active_children())
        with pytest.raises(StudyDiskFull) as failed:
            torvek.study(CANTILEVER, vary=vary, folder=disk / "s", workers=2, chunk=4)
        message = str(failed.value)
        assert "is full" in message and "resume" in message
        assert isinstance(failed.value.__cause__, OSError)
        # The cluster the study started is gone, and so are its guard folders.
        assert set(multiprocessing.active_children()) <= children
        assert not [p for p in scratch.iterdir() if p.name.startswith("torvek-")]
        saved = read_rows_count(disk / "s" / "rows.jsonl")
        assert 0 < saved < 120 and f"rows of {saved} cases" in message
        subprocess.run(["mount", "-o", "remount,size=4m", str(disk)], check=True)
        resumed = torvek.study(CANTILEVER, vary=vary, folder=disk / "s", workers=2, chunk=4)
        assert list(resumed.table["case"]) == list(range(120))
        assert (resumed.table["outcome"] == "completed").all()
    finally:
        subprocess.run(["umount", "-l", str(disk)], capture_output=True)


def read_rows_count(path):
    from torvek.studies import read_rows

    return len(read_rows(path))
