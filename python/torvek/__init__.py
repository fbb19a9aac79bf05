"""torvek: retaining-wall analyses from Python.

    import torvek
    res = torvek.run("wall.toml")          # one analysis, in this process (isolated=True: a process of its own)
    res.stations                            # DataFrame, units in the column names
    model = torvek.Model.load("wall.toml")  # change fields by name, save
    st = torvek.study(model, vary={...}, samples={...})   # on Dask, one core to a cluster

See docs/python.md in the repository.
"""
from __future__ import annotations

from typing import Any

from .analysis import run
from .engine import (
    AnalysisTimeout,
    EngineCrash,
    EngineError,
    EngineNotFound,
    InputError,
    ModelError,
    TorvekError,
    find_torvek,
)
from .model import FieldError, Model
from .native import ModuleNotBuilt, engine_info
from .results import Problem, Results

__version__ = "1.0.0"

__all__ = [
    "run",
    "study",
    "Model",
    "Results",
    "Problem",
    "StudyResult",
    "FieldError",
    "TorvekError",
    "ModelError",
    "InputError",
    "AnalysisTimeout",
    "EngineCrash",
    "EngineError",
    "EngineNotFound",
    "find_torvek",
    "engine_info",
    "ModuleNotBuilt",
]


def __getattr__(name: str) -> Any:
    # The study machinery imports Dask; load it only when a study is asked for.
    if name in ("study", "StudyResult"):
        from . import studies

        return getattr(studies, name)
    raise AttributeError(name)
