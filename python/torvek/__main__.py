"""python3 -m torvek COMMAND: the package's commands."""
from __future__ import annotations

import sys


def main(argv: list[str] | None = None) -> int:
    args = list(sys.argv[1:] if argv is None else argv)
    if not args or args[0] in ("-h", "--help"):
        print("usage: python3 -m torvek serve [options]   (the workbench in the browser; --help for its options)")
        return 0 if args else 2
    command, rest = args[0], args[1:]
    if command == "serve":
        from .workbench.server import main as serve

        return serve(rest)
    print(f"python3 -m torvek: unknown command {command!r}", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
