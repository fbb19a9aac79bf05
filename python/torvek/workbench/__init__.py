"""The torvek workbench: a local web page to build a wall model, run it and see it.

Started by ``python3 -m torvek serve`` (see docs/workbench.md), whose
arguments are in ``command``. The server is ``server.Workbench``; the page's
files are in ``static/``.
"""
from __future__ import annotations

from typing import Any

__all__ = ["Workbench"]


def __getattr__(name: str) -> Any:
    # Listing the package's commands imports `command`, which must not load the
    # server (and the engine's result readers) with it.
    if name == "Workbench":
        from .server import Workbench

        return Workbench
    raise AttributeError(name)
