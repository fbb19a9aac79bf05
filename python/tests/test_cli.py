"""python3 -m torvek: batch, study from a study.toml (stopped and resumed), run; the package installs with pip."""
from __future__ import annotations

import csv
import json
import os
import shutil
import signal
import subprocess
import time
from pathlib import Path

import pandas as pd
import pytest

from conftest import EXAMPLES, MODELS, REPO

PY = "/usr/bin/python3"


def torvek_py(*args: str, cwd: Path, check_rc: int | None = None, timeout: float = 120) -> subprocess.CompletedProcess:
    env = dict(os.environ, PYTHONPATH=str(REPO / "python"))
    r = subprocess.run([PY, "-m", "torvek", *args], cwd=cwd, env=env, capture_output=True, text=True, timeout=timeout)
    if check_rc is not None:
        assert r.returncode == check_rc, r.stdout + r.stderr
    return r


def test_batch_writes_every_output_and_one_summary_and_fails_when_one_failed(torvek_exe, tmp_path):
    walls = tmp_path / "walls"
    walls.mkdir()
    shutil.copy(MODELS / "anchored_fhwa.toml", walls / "anchored.toml")
    shutil.copy(EXAMPLES / "cantilever_sand.dat", walls / "cantilever.dat")
    shutil.copy(EXAMPLES / "cantilever_sand.dat", walls / "anchored.dat")  # same stem as a model
    bad = (EXAMPLES / "cantilever_sand.dat").read_text().splitlines(keepends=True)
    bad[2] = "abc" + bad[2][2:]
    (walls / "broken.dat").write_text("".join(bad))
    (walls / "typo.toml").write_text((MODELS / "cantilever_sand.toml").read_text().replace('"30 deg"', '"30 dog"', 1))
    (walls / "notes.txt").write_text("not an input")
    r = torvek_py("batch", str(walls), "-j", "3", "-o", "out", cwd=tmp_path, check_rc=1)
    assert "5 inputs, 3 completed, 2 failed" in r.stdout
    rows = {Path(row["input"]).name: row for row in csv.DictReader((tmp_path / "out" / "summary.csv").open())}
    assert sorted(rows) == ["anchored.dat", "anchored.toml", "broken.dat", "cantilever.dat", "typo.toml"]
    assert rows["broken.dat"]["outcome"] == "stopped" and "LINE 3" in rows["broken.dat"]["reason"]
    assert rows["typo.toml"]["outcome"] == "model error" and "unknown unit 'dog'" in rows["typo.toml"]["reason"]
    for name in ("anchored.dat", "anchored.toml", "cantilever.dat"):
        row = rows[name]
        folder = Path(row["output_folder"])
        data = json.loads((folder / f"{Path(name).stem}.json").read_text())
        assert row["outcome"] == "completed"
        assert float(row["max_moment"]) == data["problems"][0]["extremes"]["moment"]["value"]
        assert row["max_moment_unit"] == data["problems"][0]["units"]["moment"]
        for ext in ("out", "mon", "plt", "html"):
            assert (folder / f"{Path(name).stem}.{ext}").is_file()
    assert rows["anchored.dat"]["output_folder"] != rows["anchored.toml"]["output_folder"]
    # In process (the default) and isolated, the same summary.
    torvek_py("batch", str(walls), "--isolated", "-o", "iso", cwd=tmp_path, check_rc=1)
    iso = {Path(row["input"]).name: row for row in csv.DictReader((tmp_path / "iso" / "summary.csv").open())}
    for name, row in rows.items():
        assert {k: v for k, v in row.items() if k != "output_folder"} == \
            {k: v for k, v in iso[name].items() if k != "output_folder"}, name
    # Only good inputs: exit 0. A pattern that matches nothing: exit 2.
    torvek_py("batch", str(walls / "c*.dat"), "-o", "out2", cwd=tmp_path, check_rc=0)
    r = torvek_py("batch", str(walls / "*.nothing"), cwd=tmp_path, check_rc=2)
    assert "no decks or models match" in r.stderr


STUDY = """\
model = "{model}"
outputs = ["max_deflection", "max_moment", "support_forces"]
folder = "results"
workers = 2

[[vary]]
field = "support[0].prestress"
values = [10000, 30000]
unit = "lbf"

[samples]
n = {n}
seed = 42

[[samples.field]]
field = "soil[0].phi"
dist = "normal"
mean = 32
sd = 2
low = 27
unit = "deg"

[[samples.field]]
field = "soil[0].gamma"
dist = "uniform"
low = 0.066
high = 0.074
unit = "pci"

[[samples.correlation]]
fields = ["soil[0].phi", "soil[0].gamma"]
rho = 0.6

[limits]
max_deflection = 0.2
"""


def test_study_file_stopped_and_resumed(torvek_exe, tmp_path):
    n = 15
    (tmp_path / "study.toml").write_text(STUDY.format(model=MODELS / "anchored_fhwa.toml", n=n))
    rows = tmp_path / "results" / "rows.jsonl"
    env = dict(os.environ, PYTHONPATH=str(REPO / "python"))
    # Slow each analysis a little so the stop lands mid-study.
    slow = tmp_path / "slow-torvek"
    slow.write_text(f"#!/usr/bin/env -S -u LD_PRELOAD -u ASAN_OPTIONS /bin/sh\nsleep 0.1\nexec {torvek_exe} \"$@\"\n")
    slow.chmod(0o755)
    proc = subprocess.Popen([PY, "-m", "torvek", "study", "study.toml", "-q", "--torvek", str(slow)], cwd=tmp_path,
                            env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if rows.exists() and len(rows.read_text().splitlines()) >= 6:
            break
        time.sleep(0.05)
    proc.send_signal(signal.SIGINT)
    out, err = proc.communicate(timeout=60)
    assert proc.returncode == 130, out + err
    first = rows.read_text().splitlines(keepends=True)
    assert 6 <= len(first) < 2 * n
    r = torvek_py("study", "study.toml", "-q", cwd=tmp_path, check_rc=0)
    assert f"{2 * n} analyses, {2 * n} completed" in r.stdout
    after = rows.read_text().splitlines(keepends=True)
    complete = [ln for ln in first if ln.endswith("\n")]
    assert after[: len(complete)] == complete  # finished cases were not run again
    assert sorted(json.loads(ln)["case"] for ln in after) == list(range(2 * n))
    table = pd.read_csv(tmp_path / "results" / "table.csv")
    assert len(table) == 2 * n and (table["outcome"] == "completed").all()
    assert list(table.columns[:4]) == ["case", "support[0].prestress (lbf)", "soil[0].phi (deg)", "soil[0].gamma (pci)"]
    assert "P(|max_deflection (in)| > 0.2) = " in r.stdout
    exc = pd.read_csv(tmp_path / "results" / "exceedance.csv")
    assert exc["probability"].iloc[0] == pytest.approx((table["max_deflection (in)"].abs() > 0.2).mean())
    plots = sorted(p.name for p in (tmp_path / "results" / "plots").iterdir())
    assert "max_deflection_exceedance.png" in plots and "max_deflection_hist.png" in plots
    assert "max_moment_vs_support_0__prestress.png" in plots
    # The same file run afresh gives the same table.
    torvek_py("study", "study.toml", "-q", "--fresh", "--no-plots", "--folder", "again", cwd=tmp_path, check_rc=0)
    pd.testing.assert_frame_equal(pd.read_csv(tmp_path / "again" / "table.csv"), table)


@pytest.mark.parametrize(
    "text, words",
    [
        ('outputs = ["max_deflection"]\n', "missing 'model'"),
        ('model = "nowhere.toml"\n', "no such file"),
        ('model = "{model}"\nmodle = 1\n', "unknown key\\(s\\) modle"),
        ('model = "{model}"\n[[vary]]\nvalues = [1]\n', "\\[\\[vary\\]\\] 1: give 'field'"),
        ('model = "{model}"\n[[vary]]\nfield = "wall.toe"\nvalues = ["1 ft"]\n', "wall has no field 'toe'"),
        ('model = "{model}"\n[samples]\nn = 5\n', "needs a seed"),
        ('model = "{model}"\n[[vary]\n', "not valid TOML"),
    ],
)
def test_bad_study_files_exit_2_with_the_reason(torvek_exe, tmp_path, text, words):
    (tmp_path / "study.toml").write_text(text.format(model=MODELS / "cantilever_sand.toml"))
    r = torvek_py("study", "study.toml", cwd=tmp_path, check_rc=2)
    import re

    assert re.search(words, r.stderr), r.stderr


def test_run_command(torvek_exe, tmp_path):
    r = torvek_py("run", str(MODELS / "strutted_soft_clay.toml"), "--json", "r.json", cwd=tmp_path, check_rc=0)
    assert "completed" in r.stdout
    assert json.loads((tmp_path / "r.json").read_text())["schema"] == "torvek-results"
    bad = tmp_path / "bad.toml"
    bad.write_text((MODELS / "cantilever_sand.toml").read_text().replace('"30 deg"', '"30 dog"', 1))
    r = torvek_py("run", str(bad), cwd=tmp_path, check_rc=2)
    assert f"{bad}:" in r.stderr and "unknown unit 'dog'" in r.stderr


def test_pip_installs_the_package_from_the_repository(torvek_exe, tmp_path):
    # The wheel builds the compiled module (in the repository's build folder) and carries it:
    # the analysis below runs in process from the fresh folder alone, with no executable.
    target = tmp_path / "site"
    # The wheel's module is an optimised build: none of the sanitizer build's preloads.
    plain = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}
    r = subprocess.run([PY, "-m", "pip", "install", "--no-build-isolation", "--no-deps", "--no-index",
                        "--target", str(target), str(REPO / "python")], capture_output=True, text=True, timeout=840,
                       env=plain)
    assert r.returncode == 0, r.stdout + r.stderr
    assert (target / "torvek" / "py.typed").is_file()
    env = {k: v for k, v in plain.items() if not k.startswith("TORVEK_")}
    env.update(PYTHONPATH=str(target), PATH="/usr/bin:/bin")
    code = ("import torvek, sys; r = torvek.run(sys.argv[1]); i = torvek.engine_info(); "
            "assert i['module'].startswith(sys.argv[2]) and i['executable'] is None, i; "
            "print(torvek.__file__, r.outcome)")
    r = subprocess.run([PY, "-c", code, str(MODELS / "cantilever_sand.toml"), str(target)], env=env, cwd=tmp_path,
                       capture_output=True, text=True, timeout=120)
    assert r.returncode == 0, r.stderr
    assert r.stdout.startswith(str(target)) and r.stdout.strip().endswith("completed")
