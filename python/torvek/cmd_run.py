"""``python3 -m torvek run MODEL_OR_DECK``: one analysis, its summary, optionally its JSON."""
from __future__ import annotations

import argparse
import sys

from .analysis import run
from .engine import DEFAULT_TIMEOUT, TorvekError


def configure(p: argparse.ArgumentParser) -> None:
    p.add_argument("input", help="a model (.toml) or a deck")
    p.add_argument("-o", "--out", help="keep the engine's files in this folder (default: a temporary one)")
    p.add_argument("--json", help="write the results (BASE.json document) to this file")
    p.add_argument("--isolated", action="store_true",
                   help="run the torvek executable in a process of its own, with a time limit (default: in process)")
    p.add_argument("--timeout", type=float, default=DEFAULT_TIMEOUT,
                   help="seconds before an isolated analysis is stopped")
    p.add_argument("--torvek", help="path of the torvek executable (implies --isolated)")
    p.add_argument("--robust-iteration", action="store_true", help="iterate robustly (docs/robust-iteration.md)")


def main(args: argparse.Namespace) -> int:
    try:
        res = run(args.input, args.out, timeout=args.timeout, torvek=args.torvek,
                  isolated=True if args.isolated or args.torvek else None, robust=args.robust_iteration)
    except (TorvekError, OSError) as e:
        print(f"torvek: {e}", file=sys.stderr)
        return 2 if getattr(e, "kind", "") == "model error" or isinstance(e, OSError) else 1
    import pandas as pd

    with pd.option_context("display.width", 200, "display.max_columns", 30):
        print(res.summary().drop(columns=["heading"]).to_string(index=False))
    for line in res.stops + res.warnings:
        print(line)
    if args.json:
        res.to_json(args.json)
    return 0 if res.ok else 1
