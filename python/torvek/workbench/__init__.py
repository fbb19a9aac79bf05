"""The torvek workbench: a local web page to build a wall model, run it and see it.

Started by ``python3 -m torvek serve`` (see docs/workbench.md). The server is
``server.Workbench``; the page's files are in ``static/``.
"""
from .server import Workbench, main

__all__ = ["Workbench", "main"]
