"""Parametric studies started from the workbench page.

A study runs through the package's own study code (``torvek.study``: every
case an isolated analysis on a local Dask cluster, each finished case appended
at once to ``rows.jsonl``). It runs as a separate process in a session of its
own, for two reasons: the page can follow it by reading the rows as they
arrive (cases done of the total), and cancelling it stops the whole process
group — the study, its Dask workers and the engines they started — at once,
with nothing left running.

``python3 -m torvek.workbench.studyjob FOLDER`` is that process: it reads
``FOLDER/job.json`` and ``FOLDER/model.toml`` and writes ``FOLDER/out``.
"""
from __future__ import annotations

import json
import math
import os
import signal
import subprocess
import sys
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path
from typing import Any

from ..model import FieldError, Model, quantity
from ..studies import OUTPUTS, StudyError, build_cases, read_rows

PACKAGE_ROOT = Path(__file__).resolve().parents[2]  # the folder holding the torvek package
STUDY_OUTPUTS = tuple(o for o in OUTPUTS if o != "support_forces")


class StudyRequestError(ValueError):
    def __init__(self, status: int, message: str):
        super().__init__(message)
        self.status = status


def parse_vary(vary: Any) -> dict[Any, Any]:
    """The page's list of varied inputs as the ``vary`` of ``torvek.study``: one or two
    entries, each ``{fields: [path, ...] (taking the same values together), values: [...]
    or start, stop, num, unit}``."""
    if not isinstance(vary, list) or not 1 <= len(vary) <= 2:
        raise StudyRequestError(400, "vary one or two inputs")
    out: dict[Any, Any] = {}
    for i, v in enumerate(vary, 1):
        if not isinstance(v, dict):
            raise StudyRequestError(400, f"input {i}: not a table")
        fields = v.get("fields", v.get("field"))
        if isinstance(fields, str):
            fields = [fields]
        if not isinstance(fields, list) or not fields or not all(isinstance(f, str) and f.strip() for f in fields):
            raise StudyRequestError(400, f"input {i}: name the field to vary")
        definition: dict[str, Any] = {}
        if "values" in v:
            vals = v["values"]
            if not isinstance(vals, list) or not vals or not all(
                    isinstance(x, (int, float, str)) and not isinstance(x, bool) for x in vals):
                raise StudyRequestError(400, f"input {i}: values must be a list of numbers or quantities")
            definition["values"] = vals
        else:
            try:
                definition.update(start=float(v["start"]), stop=float(v["stop"]), num=int(v["num"]))
            except (KeyError, TypeError, ValueError):
                raise StudyRequestError(400, f"input {i}: give values, or start, stop and num")
            if not all(math.isfinite(definition[k]) for k in ("start", "stop")) or definition["num"] < 1:
                raise StudyRequestError(400, f"input {i}: start and stop must be numbers and num at least 1")
        unit = v.get("unit")
        if unit:
            if not isinstance(unit, str) or len(unit) > 20:
                raise StudyRequestError(400, f"input {i}: bad unit")
            definition["unit"] = unit.strip()
        key = tuple(f.strip() for f in fields)
        out[key if len(key) > 1 else key[0]] = definition
    return out


@dataclass
class StudyJob:
    id: str
    label: str
    folder: Path
    inputs: list[str]              # the varied inputs as named in the table ("wall.toe, wall.section[0].bottom")
    cases: list[list[Any]]         # per case, the value of each varied input
    output: str
    total: int
    status: str = "queued"         # queued, running, done, failed, cancelled
    error: str = ""
    submitted: float = field(default_factory=time.time)
    started: float | None = None
    finished: float | None = None
    proc: subprocess.Popen[bytes] | None = None
    lock: threading.Lock = field(default_factory=threading.Lock)

    def rows(self) -> dict[int, dict[str, Any]]:
        # A line still being written is left out until it is whole.
        return {k: r for k, r in read_rows(self.folder / "out" / "rows.jsonl").items() if 0 <= k < self.total}

    def summary(self, with_rows: bool = True) -> dict[str, Any]:
        rows = self.rows()
        now = time.time()
        out: dict[str, Any] = {"id": self.id, "label": self.label, "status": self.status, "error": self.error,
                               "total": self.total, "done": len(rows), "inputs": self.inputs, "output": self.output,
                               "elapsed": round(((self.finished or now) - self.started) if self.started else 0.0, 3)}
        if with_rows:
            table = []
            for cid, values in enumerate(self.cases):
                r = rows.get(cid)
                item: dict[str, Any] = {"case": cid, "inputs": values, "x": [_number(v) for v in values]}
                if r is None:
                    item["outcome"] = "not run"
                else:
                    item["outcome"] = r.get("outcome")
                    item["reason"] = r.get("reason", "")
                    for k, val in r.items():
                        if k == self.output or k.startswith(self.output + " ("):
                            item["value"] = val
                            out["outputLabel"] = k
                table.append(item)
            out["rows"] = table
        return out


def _number(v: Any) -> float | None:
    try:
        return quantity(v)[0]
    except ValueError:
        return None


def plan(model: Any, vary: Any, output: Any, max_cases: int) -> tuple[Model, dict[Any, Any], list[str], list[list[Any]]]:
    """Checks a study before it starts: the fields exist and take the values, the output is
    known, and the number of cases is within the server's limit."""
    if output not in STUDY_OUTPUTS:
        raise StudyRequestError(400, f"unknown output {output!r} (choose from {', '.join(STUDY_OUTPUTS)})")
    definition = parse_vary(vary)
    # The grid's size before any case is built, so an enormous request costs nothing.
    n = 1
    for s in definition.values():
        n *= len(s["values"]) if "values" in s else s["num"]
    if n > max_cases:
        raise StudyRequestError(413, f"the study has {n} cases; at most {max_cases} run from the workbench "
                                     "(run larger studies with python3 -m torvek study)")
    try:
        m = Model.from_dict(model)
        cases, _ = build_cases(m, definition, None)
    except (StudyError, FieldError, ValueError, TypeError, KeyError) as e:
        raise StudyRequestError(422, str(e))
    names = [", ".join(k) if isinstance(k, tuple) else k for k in definition]
    groups = [k if isinstance(k, tuple) else (k,) for k in definition]
    values = []
    for c in cases:
        ch = dict(c.changes)
        values.append([ch[g[0]] for g in groups])
    return m, definition, names, values


def start(job: StudyJob, model_text: str, definition: dict[Any, Any], *, torvek: str, workers: int, timeout: float) -> None:
    """Writes the study's files (the model as its TOML text) and starts its process in a session of its own."""
    (job.folder / "model.toml").write_text(model_text, encoding="utf-8")
    vary = [{"fields": list(k) if isinstance(k, tuple) else [k], **v} for k, v in definition.items()]
    (job.folder / "job.json").write_text(json.dumps({"vary": vary, "outputs": [job.output], "torvek": torvek,
                                                     "workers": workers, "timeout": timeout}), encoding="utf-8")
    env = dict(os.environ)
    env["PYTHONPATH"] = str(PACKAGE_ROOT) + (os.pathsep + env["PYTHONPATH"] if env.get("PYTHONPATH") else "")
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    # The cases' own folders and Dask's scratch space stay inside the study's folder,
    # so the server writes nowhere but its working folder.
    (job.folder / "tmp").mkdir(exist_ok=True)
    env["TMPDIR"] = str(job.folder / "tmp")
    log = (job.folder / "study.log").open("wb")
    job.proc = subprocess.Popen([sys.executable, "-m", "torvek.workbench.studyjob", str(job.folder)],
                                cwd=job.folder, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                start_new_session=True)
    log.close()
    job.started = time.time()
    job.status = "running"


def wait(job: StudyJob, limit: float) -> None:
    """Waits for the study's process (at most ``limit`` seconds) and records how it ended."""
    assert job.proc is not None
    try:
        rc = job.proc.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        stop(job)
        with job.lock:
            job.status, job.error = "failed", f"the study took longer than {limit:g} s and was stopped"
        return
    with job.lock:
        job.finished = job.finished or time.time()
        if job.status == "cancelled":
            return
        if rc == 0:
            job.status = "done"
        else:
            job.status = "failed"
            err = job.folder / "error.txt"
            if err.exists():
                job.error = err.read_text(encoding="utf-8", errors="replace").strip()
            else:
                # An unforeseen failure (Dask could not start, say): its last line says why.
                log = job.folder / "study.log"
                lines = log.read_text(encoding="utf-8", errors="replace").strip().splitlines() if log.exists() else []
                job.error = f"the study's process ended with code {rc}" + (f": {lines[-1][:300]}" if lines else "")


def stop(job: StudyJob) -> None:
    """Ends the study's whole process group: the study, its Dask workers and their engines."""
    p = job.proc
    if p is None or p.poll() is not None:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(p.pid, sig)
        except ProcessLookupError:
            return
        try:
            p.wait(timeout=3)
            break
        except subprocess.TimeoutExpired:
            continue
    job.finished = time.time()


def cancel(job: StudyJob) -> None:
    with job.lock:
        if job.status not in ("queued", "running"):
            return
        job.status = "cancelled"
        job.error = "cancelled"
    stop(job)


def main(argv: list[str] | None = None) -> int:
    from ..studies import study

    folder = Path((argv or sys.argv[1:])[0]).resolve()
    job = json.loads((folder / "job.json").read_text(encoding="utf-8"))
    vary = {}
    for v in job["vary"]:
        fields = v.pop("fields")
        vary[tuple(fields) if len(fields) > 1 else fields[0]] = v
    try:
        study(folder / "model.toml", vary, outputs=job["outputs"], folder=folder / "out", workers=job["workers"],
              timeout=job["timeout"], torvek=job["torvek"], fresh=True, chunk=1)
    except (StudyError, FieldError, ValueError, OSError) as e:
        (folder / "error.txt").write_text(str(e), encoding="utf-8")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
