"""``python3 -m torvek batch DIR_OR_GLOB -j N``: many decks or models, one summary CSV.

Each input is analysed in this process (threads side by side: the engine
releases the GIL), or with ``--isolated`` in a `torvek` process of its own
with a time limit; its engine files and BASE.json
go to ``OUT/BASE/`` (``OUT`` defaults to ``batch-results`` in the current
folder). ``OUT/summary.csv`` has one row per input: the input, its outcome
and reason, and the maximum deflection, moment and shear with their units.
The exit status is 0 only when every input completed.
"""
from __future__ import annotations

import argparse
import csv
import glob
import os
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path
from typing import Any

from .analysis import run
from .engine import DEFAULT_TIMEOUT, TorvekError

_INPUT_SUFFIXES = {".toml", ".dat"}


def find_inputs(pattern: str) -> list[Path]:
    """A folder gives its *.toml and *.dat files; anything else is a glob pattern."""
    p = Path(pattern)
    if p.is_dir():
        files = [f for f in sorted(p.iterdir()) if f.is_file() and f.suffix.lower() in _INPUT_SUFFIXES]
    else:
        files = [Path(f) for f in sorted(glob.glob(pattern, recursive=True)) if Path(f).is_file()]
    return files


def _unique_names(files: list[Path]) -> list[str]:
    # Two inputs with the same stem (wall.dat and wall.toml) get their own folders.
    seen: dict[str, int] = {}
    names = []
    for f in files:
        stem = f.stem
        n = seen.get(stem, 0)
        seen[stem] = n + 1
        names.append(stem if n == 0 else f"{stem}-{n + 1}")
    return names


def run_one(
    path: Path, out: Path, timeout: float | None, torvek: str | None, isolated: bool | None = None,
    robust: bool = False,
) -> dict[str, Any]:
    row: dict[str, Any] = {"input": str(path), "output_folder": str(out)}
    try:
        res = run(path, out, timeout=timeout, torvek=torvek, html=True, isolated=isolated, robust=robust)
    except (TorvekError, OSError, ValueError) as e:
        row.update(outcome=getattr(e, "kind", "error"), reason=str(e), problems=0)
        return row
    row.update(outcome=res.outcome, reason=res.reason, problems=len(res.problems))
    env = [p for p in res.problems if p.has_results]
    for key in ("deflection", "moment", "shear"):
        vals = [(p.data["extremes"][key], p) for p in env if p.data.get("extremes", {}).get(key)]
        if vals:
            e, p = max(vals, key=lambda t: abs(t[0]["value"]))
            row[f"max_{key}"] = e["value"]
            row[f"max_{key}_unit"] = p.unit(key)
            row[f"max_{key}_depth"] = e["depth"]
    return row


COLUMNS = [
    "input", "outcome", "reason", "problems",
    "max_deflection", "max_deflection_unit", "max_deflection_depth",
    "max_moment", "max_moment_unit", "max_moment_depth",
    "max_shear", "max_shear_unit", "max_shear_depth",
    "output_folder",
]  # fmt: skip


def configure(p: argparse.ArgumentParser) -> None:
    p.add_argument("inputs", help="a folder (its .toml and .dat files) or a glob pattern such as 'walls/*.toml'")
    p.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1, help="analyses at once (default: the cores)")
    p.add_argument("-o", "--out", default="batch-results", help="folder for the outputs and summary.csv")
    p.add_argument("--isolated", action="store_true",
                   help="each input in a torvek process of its own, with a time limit (default: in process)")
    p.add_argument("--timeout", type=float, default=DEFAULT_TIMEOUT, help="seconds per isolated analysis")
    p.add_argument("--torvek", help="path of the torvek executable (implies --isolated)")
    p.add_argument(
        "--robust-iteration", action="store_true", help="iterate robustly (docs/robust-iteration.md; for many walls)"
    )


def main(args: argparse.Namespace) -> int:
    files = find_inputs(args.inputs)
    if not files:
        print(f"torvek batch: no decks or models match {args.inputs}", file=sys.stderr)
        return 2
    if args.jobs < 1:
        print("torvek batch: -j needs at least 1", file=sys.stderr)
        return 2
    out = Path(args.out).resolve()
    out.mkdir(parents=True, exist_ok=True)
    names = _unique_names(files)
    # Threads suffice: in process the engine runs without the GIL (its analyses are
    # reentrant), and an isolated analysis is a process of its own.
    isolated = True if args.isolated or args.torvek else None
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        rows = list(
            pool.map(
                lambda fn: run_one(fn[0], out / fn[1], args.timeout, args.torvek, isolated, args.robust_iteration),
                zip(files, names),
            )
        )
    summary = out / "summary.csv"
    # A private name of its own, renamed onto summary.csv once whole: two
    # batches into one folder never write into one file.
    fd, name = tempfile.mkstemp(prefix=".summary.csv.", dir=out)
    tmp = Path(name)
    mask = os.umask(0)
    os.umask(mask)
    os.chmod(tmp, 0o666 & ~mask)  # the permissions of an ordinary new file
    with os.fdopen(fd, "w", newline="", encoding="utf-8") as f:
        w = csv.DictWriter(f, fieldnames=COLUMNS, extrasaction="ignore")
        w.writeheader()
        w.writerows(rows)
    os.replace(tmp, summary)
    failed = [r for r in rows if r["outcome"] != "completed"]
    for r in failed:
        print(f"{r['input']}: {r['outcome']}: {r['reason']}", file=sys.stderr)
    print(f"{len(rows)} inputs, {len(rows) - len(failed)} completed, {len(failed)} failed; summary: {summary}")
    return 1 if failed else 0
