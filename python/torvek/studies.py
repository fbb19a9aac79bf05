"""Parametric and Monte Carlo studies of a wall model, run on Dask distributed.

A study is a list of cases, each a set of changes to named fields of one
model, run in Dask tasks of many cases each, so the same study runs on a
local cluster of worker processes or on any Dask cluster. Each finished case
is appended at once to ``rows.jsonl`` in the study's folder; a study that is
stopped (Ctrl-C, a lost machine) and run again with the same folder runs only
the cases that are not there yet.

Every worker process runs its cases in process through the compiled module
(torvek._engine): the model is read once per worker, each case changes its
fields in memory, is turned into its deck in memory (the units database
loaded once per process) and analysed without a file. Only rows go back.
What keeps one bad case from costing the study:

- a case the engine refuses, or a model error, is a row with its reason;
- a case that crashes the engine takes its worker down: Dask runs the chunk
  again on a fresh worker, where the case that was running when the worker
  died is run in a `torvek` process of its own (isolated), so the crash, if
  it happens again, becomes that row's reason;
- a case that runs longer than ``timeout`` seconds is stopped by a watchdog
  that ends its worker and marks the case, whose row then says so;
- a chunk whose workers died too often (Dask's allowed failures) is run
  again case by case in isolated processes.

``isolated=True`` runs every case through the `torvek` executable, as the
package did before it had the compiled module.
"""
from __future__ import annotations

import errno
import hashlib
import itertools
import json
import logging
import math
import os
import pickle
import shutil
import signal
import tempfile
import threading
import time
import tomllib
from collections.abc import Callable, Mapping, Sequence
from dataclasses import dataclass
from pathlib import Path
from typing import TYPE_CHECKING, Any

import numpy as np
import pandas as pd
import tomli_w

from .engine import DEFAULT_TIMEOUT, TorvekError, WorkFolder, kill_engine_processes, run_batch, run_engine, scratch_root
from .model import FieldError, Model, quantity, set_field
from .results import Results
from .sampling import sample

if TYPE_CHECKING:
    from distributed import Client
    from matplotlib.figure import Figure

__all__ = ["study", "StudyResult", "StudyError", "StudyDiskFull", "OUTPUTS", "build_cases", "extract_outputs"]

#: Outputs a study can report; ``support_forces`` gives one column per tie-back or strut.
OUTPUTS = (
    "max_deflection",
    "max_moment",
    "max_shear",
    "max_soil_reaction",
    "toe_deflection",
    "support_forces",
    "iterations",
)
_EXTREME_KEY = {
    "max_deflection": "deflection",
    "max_moment": "moment",
    "max_shear": "shear",
    "max_soil_reaction": "soilReaction",
}
_ROWS = "rows.jsonl"
_SPEC = "study.json"


class StudyError(ValueError):
    """A study that cannot be set up (bad field, distribution, or a folder holding another study)."""


class StudyDiskFull(OSError):
    """The disk holding the study's rows filled up: the rows saved so far are kept, and the study resumes from them."""


@dataclass(frozen=True)
class Case:
    id: int
    changes: tuple[tuple[str, Any], ...]  # (field, value written into the model)


# --- the cases -------------------------------------------------------------------
def _grid_values(field: str, definition: Any) -> list[Any]:
    if isinstance(definition, Mapping):
        unit = definition.get("unit")
        if "values" in definition:
            values = list(definition["values"])
        elif {"start", "stop"} <= set(definition):
            num = int(definition.get("num", 0)) or None
            step = definition.get("step")
            if num:
                values = list(np.linspace(float(definition["start"]), float(definition["stop"]), num))
            elif step:
                n = int(math.floor((float(definition["stop"]) - float(definition["start"])) / float(step) + 1e-9)) + 1
                values = [float(definition["start"]) + i * float(step) for i in range(n)]
            else:
                raise StudyError(f"{field}: a range needs num or step")
        else:
            raise StudyError(f"{field}: give values = [...] or start, stop and num")
        if unit:
            out = []
            for v in values:
                if isinstance(v, str):
                    raise StudyError(f"{field}: {v!r} already carries a unit; with unit = {unit!r} give numbers")
                out.append(f"{_num(v)} {unit}")
            values = out
    elif isinstance(definition, (list, tuple)):
        values = list(definition)
    else:
        raise StudyError(f"{field}: the values to try must be a list or a table, not {definition!r}")
    if not values:
        raise StudyError(f"{field}: no values to try")
    return values


def _num(v: Any) -> str:
    f = float(v)
    return str(int(f)) if f.is_integer() and abs(f) < 1e15 else repr(f)


def build_cases(
    model: Model, vary: Mapping[str, Any] | None, samples: Mapping[str, Any] | None
) -> tuple[list[Case], list[str]]:
    """The cases of a study (grid × samples) and the varied fields, checked against the model."""
    vary = dict(vary or {})
    # A key may be a tuple of fields that take the same values together (the toe and
    # the bottom of the lowest wall section, say): one dimension of the grid.
    dims: list[tuple[str, ...]] = [tuple(k) if isinstance(k, (tuple, list)) else (k,) for k in vary]
    grid_lists = [_grid_values(", ".join(d), vary[k]) for d, k in zip(dims, vary)]
    grid_fields = [f for d in dims for f in d]
    if len(set(grid_fields)) != len(grid_fields):
        raise StudyError("a field is varied twice: " + ", ".join(sorted({f for f in grid_fields if grid_fields.count(f) > 1})))
    sampled: dict[str, np.ndarray] = {}
    mc_units: dict[str, str] = {}
    n_samples = 0
    if samples:
        fields = samples.get("fields") or {}
        if not fields:
            raise StudyError("samples: no fields to sample")
        for f in fields:
            if f in grid_fields:
                raise StudyError(f"{f} is both varied on a grid and sampled")
        n_samples = int(samples.get("n", 0))
        sampled = sample(fields, n_samples, samples.get("seed"), samples.get("correlations", ()))
        mc_units = {f: str(fields[f].get("unit", "")) for f in fields}
    all_fields = grid_fields + list(sampled)
    if not all_fields:
        raise StudyError("a study needs fields to vary or to sample")
    # Every field must exist and take the values given: check on a copy now,
    # so a misspelt field is an error here, not a column of failed rows.
    probe = model.copy()
    for d, values in zip(dims, grid_lists):
        for f in d:
            for v in values:
                probe.set(f, v)
    for f in sampled:
        probe.set(f, _with_unit(sampled[f][0], mc_units[f]))
    cases: list[Case] = []
    grid = list(itertools.product(*grid_lists)) if grid_lists else [()]
    cid = 0
    for point in grid:
        for s in range(max(n_samples, 1) if sampled else 1):
            changes = [(f, v) for d, v in zip(dims, point) for f in d]
            changes += [(f, _with_unit(sampled[f][s], mc_units[f])) for f in sampled]
            cases.append(Case(cid, tuple(changes)))
            cid += 1
    return cases, all_fields


def _with_unit(x: float, unit: str) -> Any:
    # Full precision, so the sampled value is exactly what the analysis uses.
    return f"{float(x)!r} {unit}" if unit else float(x)


# --- one case on a worker ----------------------------------------------------------------
def extract_outputs(results: Results, outputs: Sequence[str]) -> dict[str, Any]:
    """The chosen outputs of one run: envelopes (largest magnitude, signed) over its problems with results."""
    row: dict[str, Any] = {}
    with_results = [p for p in results.problems if p.has_results]
    # Every problem names its units, also one that failed: failed rows share the columns.
    units = with_results[0].units if with_results else (results.problems[0].units if results.problems else {})

    def lab(name: str, key: str | None) -> str:
        u = units.get(key) if key else None
        return f"{name} ({u})" if u else name

    for out in outputs:
        if out in _EXTREME_KEY:
            key = _EXTREME_KEY[out]
            vals = [p.data["extremes"][key]["value"] for p in with_results if p.data.get("extremes", {}).get(key)]
            row[lab(out, key)] = max(vals, key=abs) if vals else None
        elif out == "toe_deflection":
            row[lab(out, "deflection")] = with_results[-1].toe_deflection if with_results else None
        elif out == "iterations":
            its = [p.iterations for p in results.problems if p.iterations is not None]
            row[out] = max(its) if its else None
        elif out == "support_forces":
            forces: dict[str, float] = {}
            for p in with_results:
                for kind, key in (("tie-back", "tieBacks"), ("strut", "struts")):
                    for a in p.data.get("supports", {}).get(key, []):
                        name = lab(f"{kind} {a['number']} force", "force")
                        v = a["forcePerAnchor"]
                        if name not in forces or abs(v) > abs(forces[name]):
                            forces[name] = v
            row.update(forces)
        else:
            raise StudyError(f"unknown output {out!r} (choose from {', '.join(OUTPUTS)})")
    return row


_PARSED: dict[str, dict[str, Any]] = {}


def _parsed(model_text: str) -> dict[str, Any]:
    key = hashlib.sha1(model_text.encode()).hexdigest()
    if key not in _PARSED:
        _PARSED.clear()
        _PARSED[key] = tomllib.loads(model_text)
    return _PARSED[key]


def run_case(
    case_id: int,
    changes: Sequence[tuple[str, Any]],
    model_text: str,
    outputs: Sequence[str],
    timeout: float | None,
    torvek: str | None,
    robust: bool = False,
) -> dict[str, Any]:
    """Runs one case in a folder of its own; every failure becomes the row's outcome and reason."""
    t0 = time.perf_counter()
    row: dict[str, Any] = {"case": case_id}
    placed: Path | None = None
    try:
        # Plain data on the workers: the case's file is written for the engine only, so the
        # quick standard reader and writer do, and the model is read once per worker.
        # A deep copy through pickle: a tenth of copy.deepcopy's time on a model's
        # plain data, which counts when an analysis takes a few milliseconds.
        data = pickle.loads(pickle.dumps(_parsed(model_text), pickle.HIGHEST_PROTOCOL))
        for f, v in changes:
            set_field(data, f, v)
        with WorkFolder(None, prefix=f"torvek-case{case_id}-") as folder:
            placed = folder / "case.toml"
            placed.write_text(tomli_w.dumps(data), encoding="utf-8")
            er = run_engine(placed, folder, timeout=timeout, torvek=torvek, robust=robust)
            res = Results(er.results)
        row.update(_row_of(res, outputs))
    except TorvekError as e:
        row["outcome"] = e.kind
        # The model's messages name the case's temporary file; the case number says which it was.
        row["reason"] = str(e).replace(str(placed), "model") if placed else str(e)
    except (FieldError, ValueError, OSError) as e:
        row["outcome"] = "error"
        row["reason"] = str(e)
    row["seconds"] = time.perf_counter() - t0
    return row


def _row_of(res: Results, outputs: Sequence[str]) -> dict[str, Any]:
    row: dict[str, Any] = {"outcome": res.outcome, "reason": res.reason}
    row.update(extract_outputs(res, outputs))
    return row


def run_cases(
    cases: Sequence[tuple[int, Sequence[tuple[str, Any]]]],
    model_text: str,
    outputs: Sequence[str],
    timeout: float | None,
    torvek: str | None,
    robust: bool = False,
) -> list[dict[str, Any]]:
    """A chunk of cases on one worker, through one `torvek` process.

    Each case's model is written in a folder of its own and the chunk runs as
    one ``torvek run MODEL...`` (the engine's start-up, its units database
    above all, then costs once per chunk instead of once per case), with a time
    limit of the cases' limits together. A case the batch gave no results for
    (a model error, a crash or a hang of the batch process, ...) is then run
    alone as run_case runs it, so each row still has its own reason and one
    bad case never takes the chunk down.
    """
    if len(cases) < 2:
        return [run_case(cid, changes, model_text, outputs, timeout, torvek, robust) for cid, changes in cases]
    t0 = time.perf_counter()
    rows: dict[int, dict[str, Any]] = {}
    with WorkFolder(None, prefix="torvek-chunk-") as root:
        placed: dict[int, Path] = {}
        for cid, changes in cases:
            try:
                data = pickle.loads(pickle.dumps(_parsed(model_text), pickle.HIGHEST_PROTOCOL))
                for f, v in changes:
                    set_field(data, f, v)
                folder = root / f"case{cid}"
                folder.mkdir()
                path = folder / "case.toml"
                path.write_text(tomli_w.dumps(data), encoding="utf-8")
                placed[cid] = path
            except (FieldError, ValueError, OSError):
                continue  # run alone below, where the row gets its reason
        if placed:
            limit = timeout * len(placed) if timeout is not None else None
            try:
                done = run_batch(list(placed.values()), timeout=limit, torvek=torvek, robust=robust)
            except TorvekError:
                done = {}
            for cid, path in placed.items():
                results = done.get(path)
                if results is None:
                    continue
                try:
                    rows[cid] = {"case": cid, **_row_of(Results(results), outputs)}
                except (TorvekError, ValueError, KeyError, TypeError):
                    rows.pop(cid, None)
    per_case = (time.perf_counter() - t0) / max(1, len(rows))
    for row in rows.values():
        row["seconds"] = per_case
    return [
        rows[cid] if cid in rows else run_case(cid, changes, model_text, outputs, timeout, torvek, robust)
        for cid, changes in cases
    ]


# --- cases in process ----------------------------------------------------------------------
# What a worker process knows of the cases it runs, kept on the machine in a
# guard folder of the study (in the scratch root): the case each worker
# process is analysing (inflight-<pid>) and the cases its watchdog stopped
# (timeout-<case>). A chunk that Dask runs again after its worker died reads
# them: the case that was running in a dead process is run isolated, a case
# that timed out is a row that says so.
class _Guard:
    """This worker process's record of its current case, and the watchdog that enforces the time limit.

    The watchdog wakes once a second at most and is never woken by a case:
    on a busy machine every hand-over of the interpreter between threads can
    wait on the system's scheduler, and one per case cost more than the
    analyses themselves.
    """

    def __init__(self, folder: Path):
        self.folder = folder
        folder.mkdir(parents=True, exist_ok=True)
        self._fd = os.open(folder / f"inflight-{os.getpid()}", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        self._case: tuple[int, float, float] | None = None  # (case, deadline, limit), replaced whole
        self._closed = False
        threading.Thread(target=self._watch, name="torvek-case-watchdog", daemon=True).start()

    def begin(self, case_id: int, limit: float | None) -> None:
        os.pwrite(self._fd, f"{case_id:<20d}".encode(), 0)
        self._case = (case_id, time.monotonic() + limit, limit) if limit is not None else None

    def end(self) -> None:
        self._case = None

    def close(self) -> None:
        self._closed, self._case = True, None
        try:
            os.close(self._fd)
        except OSError:
            pass

    def _watch(self) -> None:
        while not self._closed:
            current = self._case
            now = time.monotonic()
            if current is None or now < current[1]:
                time.sleep(1.0 if current is None else min(1.0, max(0.01, current[1] - now)))
                continue
            case, _, limit = current
            if self._case is not current:
                continue  # the case ended meanwhile
            # The analysis cannot be interrupted inside the engine: the worker goes,
            # and the case is marked for the chunk's next run.
            try:
                (self.folder / f"timeout-{case}").write_text(
                    f"the analysis took longer than {limit:g} s and its worker was stopped", encoding="utf-8"
                )
            finally:
                os.kill(os.getpid(), signal.SIGKILL)


_GUARDS: dict[str, _Guard] = {}


def _guard(key: str) -> _Guard:
    if key not in _GUARDS:
        root = Path(scratch_root() or tempfile.gettempdir())
        _GUARDS[key] = _Guard(root / f"torvek-study-{key}")
    return _GUARDS[key]


def _alive(pid: int) -> bool:
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except OSError:
        return True
    return True


def _marked(folder: Path) -> tuple[dict[int, str], set[int]]:
    """Cases stopped by a watchdog (with the reason), and cases that were running in processes now dead."""
    timed_out: dict[int, str] = {}
    suspects: set[int] = set()
    try:
        entries = list(os.scandir(folder))
    except OSError:
        return timed_out, suspects
    for e in entries:
        try:
            if e.name.startswith("timeout-"):
                timed_out[int(e.name[8:])] = Path(e.path).read_text(encoding="utf-8")
            elif e.name.startswith("inflight-") and not _alive(int(e.name[9:])):
                text = Path(e.path).read_bytes().strip()
                if text:
                    suspects.add(int(text))
        except (OSError, ValueError):
            continue
    return timed_out, suspects


def run_cases_in_process(
    cases: Sequence[tuple[int, Sequence[tuple[str, Any]]]],
    model_text: str,
    outputs: Sequence[str],
    timeout: float | None,
    torvek: str | None,
    guard_key: str,
    robust: bool = False,
) -> list[dict[str, Any]]:
    """A chunk of cases on one worker, each analysed in this process; one row per case."""
    from .analysis import analyse_deck, model_deck_and_iteration

    guard = _guard(guard_key)
    timed_out, suspects = _marked(guard.folder)
    rows: list[dict[str, Any]] = []
    for cid, changes in cases:
        if cid in timed_out:
            rows.append({"case": cid, "outcome": "timeout", "reason": timed_out[cid], "seconds": timeout})
            continue
        if cid in suspects:
            # Its process died while analysing it: run it where a crash costs nothing more.
            rows.append(run_case(cid, changes, model_text, outputs, timeout, torvek, robust))
            continue
        t0 = time.perf_counter()
        row: dict[str, Any] = {"case": cid}
        try:
            data = pickle.loads(pickle.dumps(_parsed(model_text), pickle.HIGHEST_PROTOCOL))
            for f, v in changes:
                set_field(data, f, v)
            # The messages name the case's model "model", as the isolated runs do.
            deck, model_robust = model_deck_and_iteration(tomli_w.dumps(data), "model")
            guard.begin(cid, timeout)
            try:
                res = analyse_deck(deck, "case", advice="no", robust=robust or model_robust)
            finally:
                guard.end()
            row.update(_row_of(res, outputs))
        except TorvekError as e:
            row["outcome"] = e.kind
            row["reason"] = str(e)
        except (FieldError, ValueError, OSError) as e:
            row["outcome"] = "error"
            row["reason"] = str(e)
        row["seconds"] = time.perf_counter() - t0
        rows.append(row)
    return rows


def run_cases_isolated(
    cases: Sequence[tuple[int, Sequence[tuple[str, Any]]]],
    model_text: str,
    outputs: Sequence[str],
    timeout: float | None,
    torvek: str | None,
    robust: bool = False,
) -> list[dict[str, Any]]:
    """Each case in a `torvek` process of its own: for a chunk whose workers kept dying."""
    return [run_case(cid, changes, model_text, outputs, timeout, torvek, robust) for cid, changes in cases]


def _drop_guard(key: str) -> None:
    """Removes this machine's guard folder of a study (on every worker, and where the study runs)."""
    guard = _GUARDS.pop(key, None)
    if guard is not None:
        guard.close()
    root = Path(scratch_root() or tempfile.gettempdir())
    shutil.rmtree(root / f"torvek-study-{key}", ignore_errors=True)


def _stop_worker_work(key: str) -> None:
    """On a worker of a study that failed: end its engine processes and remove its temporary folders."""
    kill_engine_processes()
    _drop_guard(key)


class StudyResult:
    """The table of a study (one row per case), with statistics and plots."""

    def __init__(self, table: pd.DataFrame, inputs: list[str], folder: Path | None, limits: Mapping[str, float]):
        #: One row per case: case, the varied inputs, outcome, reason, the chosen outputs.
        self.table = table
        self.inputs = inputs
        self.folder = folder
        self.limits = dict(limits)

    def __repr__(self) -> str:
        n = len(self.table)
        ok = int((self.table["outcome"] == "completed").sum()) if n else 0
        return f"StudyResult({n} cases, {ok} completed)"

    @property
    def outputs(self) -> list[str]:
        fixed = {"case", "outcome", "reason", *self.inputs_columns}
        return [c for c in self.table.columns if c not in fixed]

    @property
    def inputs_columns(self) -> list[str]:
        return [c for c in self.table.columns if any(c == f or c.startswith(f + " (") for f in self.inputs)]

    def column(self, name: str) -> str:
        """The table's column for a name given with or without its unit (``"max_moment"``)."""
        if name in self.table.columns:
            return name
        for c in self.table.columns:
            if c.startswith(name + " ("):
                return c
        raise KeyError(f"no column {name!r} in the study table (have {list(self.table.columns)})")

    def completed(self) -> pd.DataFrame:
        return self.table[self.table["outcome"] == "completed"]

    def summary(self) -> pd.DataFrame:
        """Statistics of every numeric output over the completed cases (count, mean, sd, quantiles)."""
        done = self.completed()
        cols = [c for c in self.outputs if pd.api.types.is_numeric_dtype(self.table[c])]
        if not cols:
            return pd.DataFrame()
        s = done[cols].describe(percentiles=[0.05, 0.5, 0.95]).T
        s.insert(0, "failed", len(self.table) - len(done))
        return s

    def probability_of_exceeding(
        self, output: str, limit: float, *, absolute: bool = True, failed: str = "exceed"
    ) -> float:
        """Share of cases whose output exceeds ``limit`` (in magnitude when ``absolute``).

        A case that did not complete (non-closing, stopped, timed out) counts as
        exceeding with ``failed="exceed"`` (a wall whose analysis does not close
        has no safe deflection), or is left out with ``failed="ignore"``.
        """
        col = self.column(output)
        values = pd.to_numeric(self.table[col], errors="coerce")
        ok = self.table["outcome"] == "completed"
        v = values.abs() if absolute else values
        exceed = (v > limit) & ok
        if failed == "exceed":
            n = len(self.table)
            hits = int(exceed.sum()) + int((~ok).sum())
        elif failed == "ignore":
            n = int(ok.sum())
            hits = int(exceed.sum())
        else:
            raise ValueError("failed must be 'exceed' or 'ignore'")
        return hits / n if n else math.nan

    def exceedance(self) -> pd.DataFrame:
        """The probability of exceeding every limit the study was given (``limits``)."""
        rows = []
        for out, limit in self.limits.items():
            rows.append(
                {
                    "output": self.column(out),
                    "limit": limit,
                    "probability": self.probability_of_exceeding(out, limit),
                    "probability_completed_only": self.probability_of_exceeding(out, limit, failed="ignore"),
                }
            )
        return pd.DataFrame(rows, columns=["output", "limit", "probability", "probability_completed_only"])

    # --- plots -----------------------------------------------------------------------
    def plot(self, output: str, against: str | None = None) -> "Figure":
        """An output against a varied input (failed cases marked on the axis)."""
        from matplotlib.figure import Figure

        against = against or self.inputs[0]
        ycol, xcol = self.column(output), self.column(against)
        t = self.table
        x = pd.to_numeric(t[xcol], errors="coerce")
        if x.isna().all():  # values with units: plot the number
            x = t[xcol].map(lambda v: quantity(v)[0] if isinstance(v, str) else v)
        fig = Figure(figsize=(6, 4), layout="constrained")
        ax = fig.subplots()
        ok = t["outcome"] == "completed"
        ax.plot(x[ok], t.loc[ok, ycol], "o", label="completed")
        if (~ok).any():
            ax.plot(x[~ok], np.zeros(int((~ok).sum())), "x", color="red", label="did not complete")
            ax.legend()
        ax.set_xlabel(xcol)
        ax.set_ylabel(ycol)
        ax.grid(True, linewidth=0.3)
        return fig

    def histogram(self, output: str, bins: int = 30) -> "Figure":
        from matplotlib.figure import Figure

        col = self.column(output)
        v = pd.to_numeric(self.completed()[col], errors="coerce").dropna()
        fig = Figure(figsize=(6, 4), layout="constrained")
        ax = fig.subplots()
        ax.hist(v, bins=bins)
        ax.set_xlabel(col)
        ax.set_ylabel("cases")
        if output in self.limits or col in self.limits:
            ax.axvline(self.limits.get(output, self.limits.get(col)), color="red", label="limit")
            ax.legend()
        return fig

    def exceedance_curve(self, output: str) -> "Figure":
        """P(|output| > x) against x over all cases (failed cases counted as exceeding every x)."""
        from matplotlib.figure import Figure

        col = self.column(output)
        ok = self.table["outcome"] == "completed"
        v = np.sort(pd.to_numeric(self.table.loc[ok, col], errors="coerce").abs().dropna().to_numpy())
        n = len(self.table)
        fig = Figure(figsize=(6, 4), layout="constrained")
        ax = fig.subplots()
        if n and len(v):
            p = (len(v) - np.arange(1, len(v) + 1) + int((~ok).sum())) / n
            ax.step(v, p, where="post")
        limit = self.limits.get(output, self.limits.get(col))
        if limit is not None:
            ax.axvline(abs(limit), color="red", label=f"limit {limit:g}: P = {self.probability_of_exceeding(col, limit):.3g}")
            ax.legend()
        ax.set_xlabel(f"|{col}|")
        ax.set_ylabel("probability of exceeding")
        ax.set_ylim(0, 1)
        ax.grid(True, linewidth=0.3)
        return fig

    def to_csv(self, path: str | os.PathLike[str]) -> Path:
        p = Path(path)
        self.table.to_csv(p, index=False)
        return p


def _fingerprint(model_text: str, cases: list[Case], outputs: Sequence[str], robust: bool = False) -> str:
    h = hashlib.sha256()
    h.update(model_text.encode())
    if robust:  # rows of the two iterations are not mixed on a resume
        h.update(b"robust iteration")
    h.update(json.dumps([[c.id, list(map(list, c.changes))] for c in cases], default=str).encode())
    h.update(json.dumps(list(outputs)).encode())
    return h.hexdigest()


def _drop_cut_short_line(path: Path) -> None:
    """A stop while a row was written leaves a line without its end: drop it, so the next row starts clean."""
    if not path.exists():
        return
    with path.open("rb+") as f:
        data = f.read()
        if data and not data.endswith(b"\n"):
            f.truncate(data.rfind(b"\n") + 1)


def read_rows(path: Path) -> dict[int, dict[str, Any]]:
    """The rows of a study's rows.jsonl by case; a line cut short is left out."""
    rows: dict[int, dict[str, Any]] = {}
    if not path.exists():
        return rows
    with path.open(encoding="utf-8") as f:
        for line in f:
            try:
                r = json.loads(line)
            except ValueError:
                continue  # a line cut short by a stop: that case runs again
            if isinstance(r, dict) and isinstance(r.get("case"), int):
                rows[r["case"]] = r
    return rows


def _table(cases: list[Case], inputs: list[str], rows: Mapping[int, dict[str, Any]]) -> pd.DataFrame:
    records = []
    out_cols: list[str] = []
    for c in cases:
        r = rows.get(c.id, {"outcome": "not run", "reason": "the study stopped before this case"})
        rec: dict[str, Any] = {"case": c.id}
        for f, v in c.changes:
            rec[f] = v
        rec["outcome"] = r.get("outcome")
        rec["reason"] = r.get("reason", "")
        for k, v in r.items():
            if k not in ("case", "outcome", "reason", "seconds"):
                rec[k] = v
                if k not in out_cols:
                    out_cols.append(k)
        records.append(rec)
    df = pd.DataFrame(records)
    # Inputs with a single unit become numeric columns named with it: "wall.excavation (ft)".
    for f in inputs:
        vals = df[f]
        try:
            parsed = [quantity(v) for v in vals]
        except ValueError:
            continue
        units = {u for _, u in parsed}
        if len(units) == 1:
            unit = units.pop()
            df[f] = [x for x, _ in parsed]
            if unit:
                df = df.rename(columns={f: f"{f} ({unit})"})
    ordered = ["case"] + [c for c in df.columns if c not in ("case", "outcome", "reason") and c not in out_cols]
    ordered += ["outcome", "reason"] + [c for c in out_cols if c in df.columns]
    return df[ordered]


def local_worker_options() -> dict[str, Any]:
    """Options for the workers of a local cluster the package starts.

    Each worker samples its own threads every 10 ms for Dask's profiler; with
    analyses of a few milliseconds that sampling took a sixth of a study's
    rate, and a study never looks at the profile.
    """
    import dask

    dask.config.set({"distributed.worker.profile.enabled": False})
    return {}


def _make_client(scheduler: str | None, workers: int | None) -> tuple["Client", Callable[[], None]]:
    from distributed import Client, LocalCluster

    if scheduler:
        client = Client(scheduler)
        return client, client.close
    cluster = LocalCluster(
        n_workers=workers or os.cpu_count() or 1,
        threads_per_worker=1,
        processes=True,
        dashboard_address=":0",
        silence_logs=logging.ERROR,
        **local_worker_options(),
    )
    client = Client(cluster)

    def close() -> None:
        client.close()
        cluster.close()

    return client, close


def _disk_full(e: OSError) -> bool:
    return e.errno in (errno.ENOSPC, errno.EDQUOT)


def _run_on_dask(
    todo: list[Case],
    rows: dict[int, dict[str, Any]],
    model_text: str,
    outputs: list[str],
    fp: str,
    client: "Client | None",
    scheduler: str | None,
    workers: int | None,
    timeout: float | None,
    torvek_path: str | None,
    rows_path: Path | None,
    progress: Callable[[int, int], None] | None,
    total: int,
    chunk: int | None,
    isolated: bool,
    robust: bool = False,
) -> None:
    """Runs the cases still to do and adds their rows to ``rows`` (and rows.jsonl); cleans up on any failure."""
    from distributed import as_completed

    close: Callable[[], None] | None = None
    sink = None
    futures: list[Any] = []
    # This run's guard folders on the machines (see _Guard): a key of its own, so
    # that no mark of an earlier run of the same study is taken for one of this run.
    guard_key = f"{fp[:16]}-{os.urandom(4).hex()}"
    try:
        if client is None:
            client, close = _make_client(scheduler, workers)
        sink = rows_path.open("a", encoding="utf-8") if rows_path else None
        # The model (a few kilobytes) goes with every chunk rather than scattered once:
        # scattered data dies with the workers that hold it, and a case that crashes
        # or hangs may take every worker down at once, cancelling what depends on it.
        model_future = model_text
        # Cases go to the workers in chunks: fewer tasks for the scheduler and the
        # study's own process to handle, still many per worker so the load evens out.
        if chunk is None:
            slots = sum(client.nthreads().values()) or 1
            chunk = max(1, min(25 if isolated else 200, len(todo) // (slots * 4)))
        chunks = [todo[i : i + chunk] for i in range(0, len(todo), chunk)]
        args = [[(c.id, list(c.changes)) for c in ch] for ch in chunks]
        keys = [f"torvek-cases-{fp[:16]}-{ch[0].id}" for ch in chunks]
        if isolated:
            futures = client.map(run_cases, args, model_text=model_future, outputs=outputs, timeout=timeout,
                                 torvek=torvek_path, robust=robust, key=keys, pure=False)
        else:
            futures = client.map(run_cases_in_process, args, model_text=model_future, outputs=outputs,
                                 timeout=timeout, torvek=torvek_path, guard_key=guard_key, robust=robust, key=keys,
                                 pure=False)
        by_key = {f.key: ch for f, ch in zip(futures, chunks)}
        done = len(rows)
        pending = as_completed(futures)
        for fut in pending:
            ch = by_key[fut.key]
            try:
                got = fut.result()
            except Exception as e:  # the chunk's workers were lost too often, or the task itself failed
                if type(e).__name__ == "KilledWorker" and fut.key.startswith("torvek-cases-"):
                    # Case by case in isolated processes: whatever kills the workers
                    # becomes the reason of its own row.
                    again = client.submit(run_cases_isolated, [(c.id, list(c.changes)) for c in ch],
                                          model_text=model_future, outputs=outputs, timeout=timeout,
                                          torvek=torvek_path, robust=robust, key=f"torvek-isolated-{fut.key[13:]}",
                                          pure=False)
                    by_key[again.key] = ch
                    futures.append(again)
                    pending.add(again)
                    fut.release()
                    continue
                kind = "worker lost" if type(e).__name__ == "KilledWorker" else "error"
                got = [{"case": c.id, "outcome": kind, "reason": f"{type(e).__name__}: {e}"} for c in ch]
            if sink is not None:
                try:
                    sink.write("".join(json.dumps(row) + "\n" for row in got))
                    sink.flush()
                except OSError as e:
                    if _disk_full(e):
                        try:
                            sink.close()
                        except OSError:
                            pass  # the rest of the buffer has nowhere to go either
                        saved = len(read_rows(rows_path)) if rows_path else 0
                        raise StudyDiskFull(
                            e.errno,
                            f"the disk holding {rows_path} is full: the rows of {saved} cases are saved there "
                            f"(of {total}); free some space and run the same study with the same folder to "
                            "resume: the saved cases are not run again",
                        ) from e
                    raise
            for row in got:
                rows[row["case"]] = row
            fut.release()
            done += len(got)
            if progress is not None:
                progress(done, total)
    except BaseException:
        # Stop what still runs on the cluster before anything else; the first error
        # is the one raised (what follows never raises over it).
        try:
            if client is not None and futures:
                client.cancel(futures)
            if client is not None:
                # The workers' engine processes run in sessions of their own: closing a
                # worker would leave them running. (A cluster the study did not start
                # stays up; only this study's work on it ends.)
                client.run(_stop_worker_work, guard_key)
        except Exception:
            pass
        raise
    finally:
        if sink is not None:
            try:
                sink.close()
            except OSError:
                pass  # a full disk was reported already
        try:
            if client is not None and close is None:
                client.run(_drop_guard, guard_key)
        except Exception:
            pass
        if close is not None:
            try:
                close()
            except Exception:
                pass
        _drop_guard(guard_key)


def study(
    model: Model | str | os.PathLike[str] | Mapping[str, Any],
    vary: Mapping[str, Any] | None = None,
    samples: Mapping[str, Any] | None = None,
    *,
    outputs: Sequence[str] = OUTPUTS,
    folder: str | os.PathLike[str] | None = None,
    client: "Client | None" = None,
    scheduler: str | None = None,
    workers: int | None = None,
    timeout: float | None = DEFAULT_TIMEOUT,
    torvek: str | os.PathLike[str] | None = None,
    limits: Mapping[str, float] | None = None,
    fresh: bool = False,
    progress: Callable[[int, int], None] | None = None,
    chunk: int | None = None,
    isolated: bool | None = None,
    robust: bool = False,
) -> StudyResult:
    """Runs every case of a parametric grid (``vary``) and/or Monte Carlo (``samples``) on Dask.

    ``vary`` maps a field path to the values to try: a list (``["10 ft", "12 ft"]``)
    or a table (``{"values": [10, 12], "unit": "ft"}``, or ``start``/``stop``/``num``).
    ``samples`` is ``{"n": 500, "seed": 1, "fields": {path: distribution}, "correlations":
    [(path_a, path_b, rho), ...]}`` (see torvek.sampling). Both together run every
    sample at every grid point.

    The study runs on ``client`` if given, else on the scheduler at ``scheduler``,
    else on a local cluster of ``workers`` processes (default: the machine's cores).
    With ``folder``, each finished case is saved there at once, and calling again
    with the same folder resumes: finished cases are not run again.

    Cases are sent to the workers ``chunk`` at a time (default: up to 200 in
    process, 25 isolated, and at least four chunks per worker thread);
    ``progress(done, total)`` is called as each chunk's rows arrive.

    Each case runs in its worker's process (see the module's text for what
    keeps a crash or a hang from costing the study); ``timeout`` is the time
    limit of one case. With ``isolated=True`` (the default when ``torvek=``
    names an executable) every case runs through the `torvek` executable
    instead. Both give the same table.

    If anything fails, the study shuts down the cluster it started, ends its
    engine processes, removes its temporary folders and raises the first
    error. A full disk raises StudyDiskFull once, naming the rows saved and
    how to resume.

    ``robust=True`` (recommended for studies) analyses every case with the
    robust iteration (docs/robust-iteration.md): a case the specified
    iteration closes gets the same answer within the closure tolerance, and
    fewer cases end unclosed for the iteration's sake rather than the wall's,
    so the study's failure counts are not swollen by numerical failures.
    """
    if isolated is None:
        isolated = torvek is not None

    if isinstance(model, Model):
        m = model
    elif isinstance(model, Mapping):
        m = Model.from_dict(model)
    else:
        m = Model.load(model)
    outputs = list(outputs)
    for o in outputs:
        if o not in OUTPUTS:
            raise StudyError(f"unknown output {o!r} (choose from {', '.join(OUTPUTS)})")
    cases, inputs = build_cases(m, vary, samples)
    model_text = m.dumps()
    fp = _fingerprint(model_text, cases, outputs, robust)
    torvek_path = None
    if torvek is not None or os.environ.get("TORVEK_EXE"):
        from .engine import find_torvek

        torvek_path = str(find_torvek(torvek))

    rows: dict[int, dict[str, Any]] = {}
    rows_path: Path | None = None
    out_dir: Path | None = None
    if folder is not None:
        out_dir = Path(folder)
        out_dir.mkdir(parents=True, exist_ok=True)
        rows_path = out_dir / _ROWS
        spec_path = out_dir / _SPEC
        if fresh and rows_path.exists():
            rows_path.unlink()
        if spec_path.exists() and rows_path.exists():
            old = json.loads(spec_path.read_text(encoding="utf-8"))
            if old.get("fingerprint") != fp:
                raise StudyError(
                    f"{out_dir} holds the rows of a different study (other model, cases or outputs); "
                    "use another folder, or fresh=True (--fresh) to start over"
                )
        tmp = spec_path.with_name(spec_path.name + ".tmp")
        tmp.write_text(
            json.dumps({"fingerprint": fp, "cases": len(cases), "inputs": inputs, "outputs": outputs}, indent=1),
            encoding="utf-8",
        )
        os.replace(tmp, spec_path)
        _drop_cut_short_line(rows_path)
        rows = {k: v for k, v in read_rows(rows_path).items() if k < len(cases)}

    todo = [c for c in cases if c.id not in rows]
    if todo:
        _run_on_dask(
            todo, rows, model_text, outputs, fp, client, scheduler, workers, timeout, torvek_path, rows_path,
            progress, len(cases), chunk, isolated, robust,
        )
    table = _table(cases, inputs, rows)
    result = StudyResult(table, inputs, out_dir, limits or {})
    if out_dir is not None:
        result.to_csv(out_dir / "table.csv")
    return result
