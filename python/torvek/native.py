"""The compiled module, torvek._engine: the engine in this process.

It is found, in this order: inside the installed package (``pip install
./python`` builds it there); the file named by the environment variable
``TORVEK_ENGINE_MODULE``; the repository build the package sits in
(``build/release/python/torvek/``, made by ``make``). `engine_info()` says
which one a process uses, with the engine's version: on a Dask cluster,
``client.run(torvek.engine_info)`` asks every worker.
"""
from __future__ import annotations

import importlib.machinery
import importlib.util
import os
import platform
import sys
from pathlib import Path
from types import ModuleType
from typing import Any

__all__ = ["engine_module", "engine_info", "ModuleNotBuilt"]

_MODULE = "torvek._engine"
_REPO_BUILD = "build/release/python/torvek"
_loaded: ModuleType | None = None


class ModuleNotBuilt(ImportError):
    """The compiled module is nowhere to be found (the package was neither built nor installed)."""


def _candidates() -> list[Path]:
    found: list[Path] = []
    if os.environ.get("TORVEK_ENGINE_MODULE"):
        found.append(Path(os.environ["TORVEK_ENGINE_MODULE"]))
    here = Path(__file__).resolve().parent
    for up in here.parents[:3]:
        folder = up / _REPO_BUILD
        for suffix in importlib.machinery.EXTENSION_SUFFIXES:
            found.append(folder / f"_engine{suffix}")
    return found


def engine_module() -> ModuleType:
    """The compiled module (imported once per process)."""
    global _loaded
    if _loaded is not None:
        return _loaded
    tried: list[str] = []
    if not os.environ.get("TORVEK_ENGINE_MODULE"):
        try:
            from . import _engine  # type: ignore[attr-defined]

            _loaded = _engine
            return _engine
        except ImportError as e:
            tried.append(f"the package itself ({e})")
    for path in _candidates():
        if not path.is_file():
            tried.append(str(path))
            continue
        found = importlib.util.spec_from_file_location(_MODULE, path)
        if found is None or found.loader is None:
            tried.append(str(path))
            continue
        module = importlib.util.module_from_spec(found)
        found.loader.exec_module(module)
        sys.modules[_MODULE] = module
        _loaded = module
        return module
    raise ModuleNotBuilt(
        "cannot find torvek's compiled module (tried " + ", ".join(tried) + "); build it with `make release`, "
        "install the package with `pip install ./python`, or set TORVEK_ENGINE_MODULE to its path; "
        "run(..., isolated=True) runs the torvek executable instead"
    )


def engine_info() -> dict[str, Any]:
    """What this process analyses with: the compiled module's path and version, the executable, the host."""
    from .engine import TorvekError, find_torvek

    info: dict[str, Any] = {"host": platform.node(), "python": sys.version.split()[0], "pid": os.getpid()}
    try:
        m = engine_module()
        info.update(module=str(Path(m.__file__).resolve()), engine_version=m.version,
                    results_schema=m.results_schema_version)
    except ImportError as e:
        info.update(module=None, module_error=str(e))
    try:
        info["executable"] = str(find_torvek())
    except TorvekError:
        info["executable"] = None
    return info
