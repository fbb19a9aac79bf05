"""``study.toml``: a study described in a file, run by ``python3 -m torvek study study.toml``.

::

    model = "wall.toml"              # relative to this file
    outputs = ["max_deflection", "max_moment", "toe_deflection", "support_forces"]
    timeout = 60                     # seconds per analysis
    folder = "wall-study"            # rows, table, summary and plots (default: beside this file, named after it)

    [[vary]]                         # a parametric grid: every combination of the lists
    fields = ["wall.toe", "wall.section[0].bottom"]   # fields that take the same values together
    values = [26, 30, 34]
    unit = "ft"

    [[vary]]
    field = "support[0].prestress"
    values = ["20 kips", "30 kips"]

    [samples]                        # Monte Carlo, at every grid point
    n = 500
    seed = 20261214

    [[samples.field]]
    field = "soil[0].phi"
    dist = "normal"                  # normal, lognormal, uniform; low/high truncate
    mean = 32
    sd = 2
    low = 26
    unit = "deg"

    [[samples.correlation]]
    fields = ["soil[0].phi", "soil[0].gamma"]
    rho = 0.5

    [limits]                         # probability of exceeding (in magnitude)
    max_deflection = 1.5
"""
from __future__ import annotations

import argparse
import os
import sys
import tomllib
from pathlib import Path
from typing import Any

from .engine import DEFAULT_TIMEOUT
from .model import FieldError, Model
from .sampling import SamplingError
from .studies import OUTPUTS, StudyError, StudyResult, study

_TOP_KEYS = {"model", "outputs", "timeout", "folder", "vary", "samples", "limits", "workers", "scheduler"}


class StudyFileError(ValueError):
    pass


def load_study_file(path: str | os.PathLike[str]) -> dict[str, Any]:
    """Reads a study.toml into the arguments of `torvek.study` (``model`` is a loaded Model)."""
    p = Path(path)
    try:
        doc = tomllib.loads(p.read_text(encoding="utf-8"))
    except OSError as e:
        raise StudyFileError(f"cannot read {p}: {e.strerror or e}") from None
    except tomllib.TOMLDecodeError as e:
        raise StudyFileError(f"{p}: not valid TOML: {e}") from None
    unknown = set(doc) - _TOP_KEYS
    if unknown:
        raise StudyFileError(f"{p}: unknown key(s) {', '.join(sorted(unknown))} (known: {', '.join(sorted(_TOP_KEYS))})")
    if "model" not in doc:
        raise StudyFileError(f"{p}: missing 'model' (the path of the wall model)")
    model_path = (p.parent / str(doc["model"])).resolve()
    if not model_path.is_file():
        raise StudyFileError(f"{p}: model {doc['model']!r}: no such file ({model_path})")
    try:
        model = Model.load(model_path)
    except ValueError as e:
        raise StudyFileError(str(e)) from None
    vary: dict[str, Any] = {}
    for k, entry in enumerate(doc.get("vary", [])):
        if ("field" in entry) == ("fields" in entry):
            raise StudyFileError(f"{p}: [[vary]] {k + 1}: give 'field' (or 'fields', a list varied together)")
        key = entry["field"] if "field" in entry else tuple(entry["fields"])
        vary[key] = {name: v for name, v in entry.items() if name not in ("field", "fields")}
    samples = None
    if "samples" in doc:
        s = doc["samples"]
        fields: dict[str, Any] = {}
        for k, entry in enumerate(s.get("field", [])):
            if "field" not in entry:
                raise StudyFileError(f"{p}: [[samples.field]] {k + 1}: missing 'field'")
            fields[entry["field"]] = {key: v for key, v in entry.items() if key != "field"}
        if "seed" not in s:
            raise StudyFileError(f"{p}: [samples] needs a seed, so that the study can be repeated")
        if "n" not in s:
            raise StudyFileError(f"{p}: [samples] needs n, the number of samples")
        samples = {"n": s["n"], "seed": s["seed"], "fields": fields, "correlations": list(s.get("correlation", []))}
    folder = doc.get("folder")
    folder_path = (p.parent / folder) if folder else p.with_name(p.stem + "-results")
    return {
        "model": model,
        "vary": vary,
        "samples": samples,
        "outputs": list(doc.get("outputs", OUTPUTS)),
        "timeout": float(doc.get("timeout", DEFAULT_TIMEOUT)),
        "folder": folder_path,
        "limits": dict(doc.get("limits", {})),
        "workers": doc.get("workers"),
        "scheduler": doc.get("scheduler"),
    }


def write_outputs(result: StudyResult, folder: Path) -> list[Path]:
    """table.csv (written by the study), summary.csv, exceedance.csv and the plots (PNG)."""
    written = [folder / "table.csv"]
    summary = result.summary()
    summary.to_csv(folder / "summary.csv")
    written.append(folder / "summary.csv")
    if result.limits:
        result.exceedance().to_csv(folder / "exceedance.csv", index=False)
        written.append(folder / "exceedance.csv")
    plots = folder / "plots"
    plots.mkdir(exist_ok=True)
    numeric_inputs = [c for c in result.inputs_columns if str(result.table[c].dtype) != "object"]
    for out in summary.index if len(summary) else []:
        safe = "".join(ch if ch.isalnum() else "_" for ch in out.split(" (")[0])
        if result.completed()[out].nunique() < 1:
            continue
        for inp in numeric_inputs[:3]:
            f = plots / f"{safe}_vs_{''.join(ch if ch.isalnum() else '_' for ch in inp.split(' (')[0])}.png"
            result.plot(out, inp).savefig(f, dpi=100)
            written.append(f)
        if len(result.table) >= 10:
            for kind, fig in (("hist", result.histogram(out)), ("exceedance", result.exceedance_curve(out))):
                f = plots / f"{safe}_{kind}.png"
                fig.savefig(f, dpi=100)
                written.append(f)
    return written


def configure(p: argparse.ArgumentParser) -> None:
    p.add_argument("study_file", help="the study.toml")
    p.add_argument("--scheduler", help="address of a Dask scheduler (tcp://HOST:8786); default: a local cluster")
    p.add_argument("-j", "--workers", type=int, help="worker processes of the local cluster (default: the cores)")
    p.add_argument("--folder", help="where the rows, table, summary and plots go (overrides the file)")
    p.add_argument("--fresh", action="store_true", help="discard the rows of an earlier run and start over")
    p.add_argument("--torvek", help="path of the torvek executable (it must exist at that path on every worker)")
    p.add_argument("--no-plots", action="store_true", help="write no plots")
    p.add_argument(
        "--robust-iteration", action="store_true", help="iterate robustly (recommended; docs/robust-iteration.md)"
    )
    p.add_argument("-q", "--quiet", action="store_true", help="no progress line")


def main(args: argparse.Namespace) -> int:
    try:
        kw = load_study_file(args.study_file)
    except StudyFileError as e:
        print(f"torvek study: {e}", file=sys.stderr)
        return 2
    if args.folder:
        kw["folder"] = Path(args.folder)
    if args.scheduler:
        kw["scheduler"] = args.scheduler
    if args.workers:
        kw["workers"] = args.workers

    def progress(done: int, total: int) -> None:
        if not args.quiet and (done == total or done % max(1, total // 100) == 0):
            print(f"\r{done}/{total} analyses", end="" if done < total else "\n", file=sys.stderr, flush=True)

    try:
        result = study(
            kw.pop("model"),
            kw.pop("vary"),
            kw.pop("samples"),
            fresh=args.fresh,
            torvek=args.torvek,
            progress=progress,
            robust=args.robust_iteration,
            **kw,
        )
    except (StudyError, SamplingError, FieldError) as e:
        print(f"torvek study: {args.study_file}: {e}", file=sys.stderr)
        return 2
    folder = Path(kw["folder"])
    written = write_outputs(result, folder) if not args.no_plots else [folder / "table.csv"]
    t = result.table
    failed = t[t["outcome"] != "completed"]
    print(f"{len(t)} analyses, {len(t) - len(failed)} completed, {len(failed)} did not complete")
    for outcome, n in failed["outcome"].value_counts().items():
        print(f"  {outcome}: {n}")
    if result.limits:
        for _, r in result.exceedance().iterrows():
            print(f"P(|{r['output']}| > {r['limit']:g}) = {r['probability']:.4f}")
    print(f"Table: {folder / 'table.csv'}")
    if len(written) > 1:
        print(f"Summary and plots: {folder}")
    return 0
