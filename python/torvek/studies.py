"""Parametric and Monte Carlo studies of a wall model, run on Dask distributed.

A study is a list of cases, each a set of changes to named fields of one
model. Every case is one isolated analysis (its own folder, a time limit),
run in Dask tasks of a few cases each, so the same study runs on a local
cluster of worker processes or on any Dask cluster. A task runs its cases
through one `torvek` process, and any case that gives no results there alone,
in a process of its own. Each finished case is
appended at once to ``rows.jsonl`` in the study's folder; a study that is
stopped (Ctrl-C, a lost machine) and run again with the same folder runs only
the cases that are not there yet.
"""
from __future__ import annotations

import hashlib
import itertools
import json
import logging
import math
import os
import pickle
import time
import tomllib
from collections.abc import Callable, Mapping, Sequence
from dataclasses import dataclass
from pathlib import Path
from typing import TYPE_CHECKING, Any

import numpy as np
import pandas as pd
import tomli_w

from .engine import DEFAULT_TIMEOUT, TorvekError, WorkFolder, run_batch, run_engine
from .model import FieldError, Model, quantity, set_field
from .results import Results
from .sampling import sample

if TYPE_CHECKING:
    from distributed import Client
    from matplotlib.figure import Figure

__all__ = ["study", "StudyResult", "StudyError", "OUTPUTS", "build_cases", "extract_outputs"]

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

    Cases are sent to the workers ``chunk`` at a time (default: up to 25, and
    at least four chunks per worker thread); ``progress(done, total)`` is
    called as each chunk's rows arrive.

    ``robust=True`` (recommended for studies) analyses every case with the
    robust iteration (docs/robust-iteration.md): a case the specified
    iteration closes gets the same answer within the closure tolerance, and
    fewer cases end unclosed for the iteration's sake rather than the wall's,
    so the study's failure counts are not swollen by numerical failures.
    """
    from distributed import as_completed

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
        close: Callable[[], None] | None = None
        if client is None:
            client, close = _make_client(scheduler, workers)
        sink = rows_path.open("a", encoding="utf-8") if rows_path else None
        model_future = None
        try:
            # A key of its own for this study's model: scattered by content hash, a second
            # study of the same model on the same client reuses the key while the first
            # study's release of it is still on its way, and the workers lose the data.
            model_future = client.scatter(model_text, broadcast=True, hash=False)
            # Cases go to the workers in small chunks: fewer tasks for the scheduler and
            # the study's own process to handle, still many per worker so the load evens out.
            if chunk is None:
                slots = sum(client.nthreads().values()) or 1
                chunk = max(1, min(25, len(todo) // (slots * 4)))
            chunks = [todo[i : i + chunk] for i in range(0, len(todo), chunk)]
            futures = client.map(
                run_cases,
                [[(c.id, list(c.changes)) for c in ch] for ch in chunks],
                model_text=model_future,
                outputs=outputs,
                timeout=timeout,
                torvek=torvek_path,
                robust=robust,
                key=[f"torvek-cases-{fp[:16]}-{ch[0].id}" for ch in chunks],
                pure=False,
            )
            by_key = {f.key: ch for f, ch in zip(futures, chunks)}
            done = len(rows)
            for fut in as_completed(futures):
                ch = by_key[fut.key]
                try:
                    got = fut.result()
                except Exception as e:  # the chunk's worker was lost too often, or the task itself failed
                    kind = "worker lost" if type(e).__name__ == "KilledWorker" else "error"
                    got = [{"case": c.id, "outcome": kind, "reason": f"{type(e).__name__}: {e}"} for c in ch]
                for row in got:
                    rows[row["case"]] = row
                if sink is not None:
                    sink.write("".join(json.dumps(row) + "\n" for row in got))
                    sink.flush()
                fut.release()
                done += len(got)
                if progress is not None:
                    progress(done, len(cases))
        finally:
            if sink is not None:
                sink.close()
            if model_future is not None:
                model_future.release()
            if close is not None:
                close()
    table = _table(cases, inputs, rows)
    result = StudyResult(table, inputs, out_dir, limits or {})
    if out_dir is not None:
        result.to_csv(out_dir / "table.csv")
    return result
