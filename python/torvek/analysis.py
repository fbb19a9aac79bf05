"""`torvek.run`: one analysis of a model or deck, isolated, returning its Results."""
from __future__ import annotations

import os
import re
import shutil
from collections.abc import Mapping
from pathlib import Path
from typing import Union

from .engine import DEFAULT_TIMEOUT, InputError, ModelError, WorkFolder, run_engine
from .model import Model
from .results import Results

__all__ = ["run", "ModelOrDeck"]

ModelOrDeck = Union[str, os.PathLike, Model, Mapping]

_SAFE = re.compile(r"[^A-Za-z0-9_.-]+")


def _stem(name: str) -> str:
    # The engine keeps 255 characters of a path; a short, plain stem keeps every
    # output name well inside that whatever folder the run is in.
    stem = _SAFE.sub("_", name)[:40].strip("._") or "model"
    return stem


def _place_input(model_or_deck: ModelOrDeck, folder: Path) -> Path:
    """Writes the model or deck into the working folder; returns its path there."""
    if isinstance(model_or_deck, Model):
        name = _stem(model_or_deck.path.stem) if model_or_deck.path else "model"
        target = folder / f"{name}.toml"
        target.write_text(model_or_deck.dumps(), encoding="utf-8")
        return target
    if isinstance(model_or_deck, Mapping):
        target = folder / "model.toml"
        target.write_text(Model.from_dict(model_or_deck).dumps(), encoding="utf-8")
        return target
    if isinstance(model_or_deck, os.PathLike) or (
        isinstance(model_or_deck, str) and "\n" not in model_or_deck and len(model_or_deck) < 4096
    ):
        src = Path(model_or_deck)
        if not src.is_file():
            raise FileNotFoundError(f"no model or deck at {src}")
        is_model = src.suffix.lower() == ".toml"
        target = folder / (_stem(src.stem) + (".toml" if is_model else ".dat"))
        if src.resolve() != target.resolve():
            shutil.copyfile(src, target)
        return target
    if isinstance(model_or_deck, str):
        target = folder / "deck.dat"
        text = model_or_deck if model_or_deck.endswith("\n") else model_or_deck + "\n"
        target.write_text(text, encoding="utf-8")
        return target
    raise TypeError(f"run() takes a path, a Model, a dict or deck text, not {type(model_or_deck).__name__}")


def run(
    model_or_deck: ModelOrDeck,
    workdir: str | os.PathLike[str] | None = None,
    *,
    timeout: float | None = DEFAULT_TIMEOUT,
    torvek: str | os.PathLike[str] | None = None,
    check: bool = False,
    html: bool = False,
    robust: bool = False,
) -> Results:
    """Runs one analysis through the `torvek` executable and returns its Results.

    ``model_or_deck`` is a path to a model (``.toml``) or a deck, a `Model`, a
    model as a dict, or the text of a deck. The analysis runs in ``workdir``
    (created if missing; the engine's files stay there) or in a temporary
    folder that is removed afterwards. It is a separate process with a time
    limit of ``timeout`` seconds, so a crash or a hang raises here
    (EngineCrash, AnalysisTimeout) and never takes the caller down.

    A model with errors raises ModelError (every error with file, line and
    field). A deck the engine stops on comes back as Results whose ``stops``
    name the record and line, and whose ``outcome`` is ``stopped``; with
    ``check=True`` that raises InputError instead. Non-closing problems are
    outcomes, not errors (``Results.outcome``, ``Problem.outcome``).

    ``robust=True`` iterates with the robust iteration (docs/robust-iteration.md)
    instead of the specified one; ``Problem.robust_iteration`` then says what it
    did. A model's own ``[analysis] iteration = "robust"`` asks for it too.
    """
    with WorkFolder(None if workdir is None else workdir) as folder:
        placed = _place_input(model_or_deck, folder)
        try:
            er = run_engine(placed, folder, timeout=timeout, torvek=torvek, html=html, robust=robust)
        except ModelError as e:
            # Name the caller's file in the messages, not the copy in the working folder.
            if isinstance(model_or_deck, (str, os.PathLike)) and Path(model_or_deck).is_file():
                shown = str(model_or_deck)
                errors = [m.replace(str(placed), shown) for m in e.errors]
                raise ModelError(str(e).replace(str(placed), shown), errors) from None
            raise
        results = Results(er.results, workdir=folder if workdir is not None else None)
    if check and results.stops:
        raise InputError("; ".join(results.stops), results.stops)
    return results
