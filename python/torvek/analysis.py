"""`torvek.run`: one analysis of a model or deck, returning its Results.

By default the analysis runs in this process through the compiled module
(torvek._engine): the model is turned into its deck in memory, the engine
runs without writing a file, and the Results come straight from the engine's
results structure. ``isolated=True`` runs the `torvek` executable in a
process of its own instead, with a time limit.
"""
from __future__ import annotations

import os
import re
import shutil
from collections.abc import Mapping
from pathlib import Path
from typing import Union

from .engine import DEFAULT_TIMEOUT, EngineError, InputError, ModelError, WorkFolder, run_engine
from .model import Model
from .results import Results

__all__ = ["run", "ModelOrDeck", "deck_of", "analyse_deck"]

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
    if _is_path(model_or_deck):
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


def _is_path(model_or_deck: ModelOrDeck) -> bool:
    return isinstance(model_or_deck, os.PathLike) or (
        isinstance(model_or_deck, str) and "\n" not in model_or_deck and len(model_or_deck) < 4096
    )


def model_deck_and_iteration(text: str, name: str) -> tuple[str, bool]:
    """The deck of a model given as TOML text, made in memory, and whether the model asks for the
    robust iteration (``[analysis] iteration``, which the deck does not carry); ModelError names
    every error."""
    from .native import engine_module

    ok, deck, errors, _warnings, robust = engine_module().deck_from_model(text, name)
    if not ok:
        n = len(errors)
        summary = f"torvek: {n} {'error' if n == 1 else 'errors'} in the model; no deck written"
        raise ModelError("\n".join(errors + [summary]), list(errors))
    return deck, bool(robust)


def model_deck(text: str, name: str) -> str:
    """The deck of a model given as TOML text, made in memory; ModelError names every error."""
    return model_deck_and_iteration(text, name)[0]


def _model_case(text: str, shown: str, base: str, input_name: str) -> tuple[str, str, str, bool]:
    deck, robust = model_deck_and_iteration(text, shown)
    return deck, base, input_name, robust


def deck_of(model_or_deck: ModelOrDeck) -> tuple[str, str, str, bool]:
    """The deck text of a model or deck, its base name, the input it names (a path, or '') and
    whether a model asks for the robust iteration."""
    if isinstance(model_or_deck, Model):
        name = _stem(model_or_deck.path.stem) if model_or_deck.path else "model"
        shown = str(model_or_deck.path) if model_or_deck.path else f"{name}.toml"
        return _model_case(model_or_deck.dumps(), shown, name, "")
    if isinstance(model_or_deck, Mapping):
        return _model_case(Model.from_dict(model_or_deck).dumps(), "model.toml", "model", "")
    if _is_path(model_or_deck):
        src = Path(model_or_deck)
        if not src.is_file():
            raise FileNotFoundError(f"no model or deck at {src}")
        text = src.read_text(encoding="utf-8", errors="surrogateescape")
        if src.suffix.lower() == ".toml":
            return _model_case(text, str(model_or_deck), _stem(src.stem), str(model_or_deck))
        return text, _stem(src.stem), str(model_or_deck), False
    if isinstance(model_or_deck, str):
        text = model_or_deck if model_or_deck.endswith("\n") else model_or_deck + "\n"
        return text, "deck", "", False
    raise TypeError(f"run() takes a path, a Model, a dict or deck text, not {type(model_or_deck).__name__}")


def analyse_deck(
    deck: str,
    base: str,
    *,
    folder: Path | None = None,
    html: bool = False,
    input_name: str = "",
    advice: str = "later",
    robust: bool = False,
) -> Results:
    """One analysis of a deck text in this process (with the robust iteration when ``robust``);
    the engine's files go to ``folder`` when given."""
    from .native import engine_module

    status, doc, messages, output_error, later = engine_module().analyse(
        deck, base, str(folder) if folder is not None else "", html, input_name, advice, robust
    )
    if status != 0 or doc is None:
        detail = messages.strip() or f"status {status}"
        raise EngineError(f"the engine could not run {base}: {detail}")
    if output_error:
        raise EngineError(f"the results of {base} could not be written: {output_error.strip()}")
    return Results(doc, workdir=folder, advice=later)


def run(
    model_or_deck: ModelOrDeck,
    workdir: str | os.PathLike[str] | None = None,
    *,
    isolated: bool | None = None,
    timeout: float | None = DEFAULT_TIMEOUT,
    torvek: str | os.PathLike[str] | None = None,
    check: bool = False,
    html: bool = False,
    robust: bool = False,
) -> Results:
    """Runs one analysis and returns its Results.

    ``model_or_deck`` is a path to a model (``.toml``) or a deck, a `Model`, a
    model as a dict, or the text of a deck.

    By default the analysis runs in this process (the compiled module): no
    file and no folder is made unless ``workdir`` is given, where the deck,
    the engine's files and BASE.json (BASE.html with ``html``) are then
    written. The call releases the GIL, so threads may run analyses side by
    side. ``timeout`` does not apply in process.

    With ``isolated=True`` (the default when ``torvek=`` names an executable)
    the `torvek` executable (``torvek=``, else as find_torvek finds it) runs the analysis in a process of its own, in
    ``workdir`` or in a temporary folder removed afterwards, with a time limit
    of ``timeout`` seconds: a crash or a hang raises here (EngineCrash,
    AnalysisTimeout) and never takes the caller down. Use it for decks you do
    not trust. Both ways give the same Results.

    A model with errors raises ModelError (every error with file, line and
    field). A deck the engine stops on comes back as Results whose ``stops``
    name the record and line, and whose ``outcome`` is ``stopped``; with
    ``check=True`` that raises InputError instead. Non-closing problems are
    outcomes, not errors (``Results.outcome``, ``Problem.outcome``).

    ``robust=True`` iterates with the robust iteration (docs/robust-iteration.md)
    instead of the specified one; ``Problem.robust_iteration`` then says what it
    did. A model's own ``[analysis] iteration = "robust"`` asks for it too.
    """
    if isolated is None:
        isolated = torvek is not None
    if isolated:
        results = _run_isolated(model_or_deck, workdir, timeout=timeout, torvek=torvek, html=html, robust=robust)
    else:
        deck, base, input_name, model_robust = deck_of(model_or_deck)
        folder: Path | None = None
        if workdir is not None:
            folder = Path(workdir).resolve()
            folder.mkdir(parents=True, exist_ok=True)
            (folder / f"{base}.dat").write_text(deck, encoding="utf-8", errors="surrogateescape")
        results = analyse_deck(
            deck, base, folder=folder, html=html, input_name=input_name, advice="later", robust=robust or model_robust
        )
    if check and results.stops:
        raise InputError("; ".join(results.stops), results.stops)
    return results


def _run_isolated(
    model_or_deck: ModelOrDeck,
    workdir: str | os.PathLike[str] | None,
    *,
    timeout: float | None,
    torvek: str | os.PathLike[str] | None,
    html: bool,
    robust: bool,
) -> Results:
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
        return Results(er.results, workdir=folder if workdir is not None else None)
