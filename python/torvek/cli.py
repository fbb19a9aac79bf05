"""``python3 -m torvek COMMAND``: the package's commands.

Each command lives in its own module, which provides ``configure(parser)``
(adds its arguments to an argparse parser) and ``main(args) -> int`` (the exit
status). To add a command, add one line to ``COMMANDS``; the module is
imported only when its command runs (or when ``--help`` lists them).
"""
from __future__ import annotations

import argparse
import importlib
import sys
from collections.abc import Sequence

#: name -> (module, one-line help)
COMMANDS: dict[str, tuple[str, str]] = {
    "run": ("torvek.cmd_run", "run one model or deck and print its summary"),
    "study": ("torvek.studyfile", "run a parametric or Monte Carlo study described by a study.toml"),
    "batch": ("torvek.batch", "run many decks or models and write one summary CSV"),
    "serve": ("torvek.workbench.command", "start the workbench: a local web page to build, run and compare wall models"),
}


def register(name: str, module: str, help_text: str) -> None:
    """Adds a command (for a front end shipped in this package, such as a server)."""
    COMMANDS[name] = (module, help_text)


def build_parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="python3 -m torvek",
        description="Retaining-wall analyses with the torvek engine: single runs, studies and batches.",
        epilog="The engine is the torvek executable: --torvek PATH, else $TORVEK_EXE, else the "
        "repository's build/release/torvek, else torvek on PATH.",
    )
    sub = parser.add_subparsers(dest="command", metavar="COMMAND")
    sub.required = True
    for name, (module, help_text) in COMMANDS.items():
        p = sub.add_parser(name, help=help_text, description=help_text)
        mod = importlib.import_module(module)
        mod.configure(p)
        p.set_defaults(_module=module)
    return parser


def main(argv: Sequence[str] | None = None) -> int:
    parser = build_parser()
    args = parser.parse_args(argv)
    mod = importlib.import_module(args._module)
    try:
        return int(mod.main(args))
    except KeyboardInterrupt:
        print("torvek: stopped", file=sys.stderr)
        return 130


if __name__ == "__main__":
    sys.exit(main())
