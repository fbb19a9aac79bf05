"""`python3 -m torvek serve`: the workbench's command (arguments here, the server in server.py)."""
from __future__ import annotations

import argparse

# The server's defaults (server.Limits), repeated here so that listing the
# commands does not load the server and the engine's result readers.
TIME_LIMIT = 120.0
MAX_REQUEST = 1024 * 1024  # the largest model the engine takes (a user p-y curve at each of 408 stations) is about 370 KB of JSON
MAX_STUDY_CASES = 40


def configure(ap: argparse.ArgumentParser) -> None:
    ap.description = ("The torvek workbench: a local web page to build a wall model, run it and see and compare "
                      "its results. Prints the address to open (with its token) and opens nothing else.")
    ap.add_argument("--host", default="127.0.0.1",
                    help="address to listen on (default 127.0.0.1, this machine only; any other address is "
                         "reachable from the network and is warned about)")
    ap.add_argument("--port", type=int, default=0, help="port (default: a free one)")
    ap.add_argument("--workdir", help="folder for the runs (default: a temporary folder removed on exit)")
    ap.add_argument("--time-limit", type=float, default=TIME_LIMIT,
                    help="seconds one analysis, or one check or conversion of a model, may take (default %(default)g)")
    ap.add_argument("--max-request", type=int, default=MAX_REQUEST,
                    help="largest request body in bytes (default %(default)d)")
    ap.add_argument("--max-study-cases", type=int, default=MAX_STUDY_CASES,
                    help="most cases of a study started from the page (default %(default)d)")
    ap.add_argument("--torvek", help="the torvek executable (default: $TORVEK_EXE, the repository's build, or PATH)")


def main(args: argparse.Namespace) -> int:
    from .server import serve

    return serve(args)
