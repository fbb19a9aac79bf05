"""The wall model (the TOML model format of docs/model-format.md) as Python data.

A `Model` behaves as a nested dict: ``model["wall"]["excavation"] = "12 ft"``.
It keeps the file's comments and layout when saved (tomlkit). Fields are
also reached by a path: ``model.get("soil[0].phi")``,
``model.set("support[1].prestress", "25000 lbf")``. Values with units are
strings with the unit after the number, as in the file.
"""
from __future__ import annotations

import copy
import os
import re
import tempfile
import tomllib
from collections.abc import Iterator, MutableMapping
from pathlib import Path
from typing import Any

import tomlkit

__all__ = ["Model", "FieldError", "parse_path", "quantity", "set_field"]

_STEP = re.compile(r"([A-Za-z_][A-Za-z0-9_]*)((?:\[\d+\])*)")
_INDEX = re.compile(r"\[(\d+)\]")
_NUMBER_UNIT = re.compile(r"^\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*(.*?)\s*$")


class FieldError(KeyError):
    """A field path that names no field of the model, or a value that does not fit it."""

    def __str__(self) -> str:  # KeyError quotes its message; say it plainly
        return str(self.args[0]) if self.args else ""


def parse_path(path: str) -> list[str | int]:
    """Splits ``"wall.section[0].cross_section.I"`` into ``["wall", "section", 0, "cross_section", "I"]``."""
    steps: list[str | int] = []
    if not path or not isinstance(path, str):
        raise FieldError(f"a field path must be a non-empty string, not {path!r}")
    for part in path.split("."):
        m = _STEP.fullmatch(part)
        if not m:
            raise FieldError(f"bad field path {path!r}: {part!r} is not a field name with optional [index]")
        steps.append(m.group(1))
        steps.extend(int(i) for i in _INDEX.findall(m.group(2)))
    return steps


def quantity(value: Any) -> tuple[float, str]:
    """Splits a value with unit (``"12.5 ft"``) into (12.5, "ft"); a plain number has unit ""."""
    if isinstance(value, bool):
        raise ValueError(f"{value!r} is not a quantity")
    if isinstance(value, (int, float)):
        return float(value), ""
    m = _NUMBER_UNIT.match(str(value))
    if not m:
        raise ValueError(f"{value!r} is not a number followed by a unit")
    return float(m.group(1)), m.group(2)


def _plain(obj: Any) -> Any:
    """tomlkit's containers as plain dicts, lists, strings and numbers."""
    if hasattr(obj, "unwrap"):
        return obj.unwrap()
    return obj


class Model(MutableMapping[str, Any]):
    """A wall model: load, change fields by name, save (comments kept)."""

    def __init__(self, doc: tomlkit.TOMLDocument | None = None, path: Path | None = None):
        self._doc = doc if doc is not None else tomlkit.document()
        #: The file the model was loaded from (relative paths in it are read from there).
        self.path = path

    # --- reading and writing -------------------------------------------------
    @classmethod
    def load(cls, path: str | os.PathLike[str]) -> "Model":
        p = Path(path)
        text = p.read_text(encoding="utf-8")
        return cls.loads(text, path=p)

    @classmethod
    def loads(cls, text: str, path: Path | None = None) -> "Model":
        try:
            tomllib.loads(text)  # the reference reader: its messages name line and column
        except tomllib.TOMLDecodeError as e:
            where = f"{path}: " if path else ""
            raise ValueError(f"{where}not a valid TOML model: {e}") from e
        return cls(tomlkit.parse(text), path=Path(path) if path else None)

    @classmethod
    def from_dict(cls, data: MutableMapping[str, Any]) -> "Model":
        if isinstance(data, Model):
            return data.copy()
        return cls(_document_of(data))

    def dumps(self) -> str:
        return tomlkit.dumps(self._doc)

    def save(self, path: str | os.PathLike[str]) -> Path:
        """Writes the model to ``path`` (through a temporary file, so a failed write leaves no short file)."""
        p = Path(path)
        # A private name of its own: two saves to one path never write into one file.
        fd, name = tempfile.mkstemp(prefix=f".{p.name}.", dir=p.parent)
        tmp = Path(name)
        try:
            mask = os.umask(0)
            os.umask(mask)
            os.chmod(tmp, 0o666 & ~mask)  # the permissions of an ordinary new file
            with os.fdopen(fd, "w", encoding="utf-8") as f:
                f.write(self.dumps())
            os.replace(tmp, p)
        except BaseException:
            tmp.unlink(missing_ok=True)
            raise
        self.path = p
        return p

    def to_dict(self) -> dict[str, Any]:
        return _plain(self._doc)

    def copy(self) -> "Model":
        return Model(copy.deepcopy(self._doc), path=self.path)

    # --- fields by path ---------------------------------------------------------
    def get(self, path: str, default: Any = ...) -> Any:  # type: ignore[override]
        """The value of a field named by its path (``"soil[0].phi"``), as plain Python data."""
        if "." not in path and "[" not in path and path in self._doc:
            return _plain(self._doc[path])
        try:
            return _plain(_walk(self._doc, parse_path(path), path))
        except FieldError:
            if default is not ...:
                return default
            raise

    def set(self, path: str, value: Any) -> None:
        """Sets an existing field named by its path; a number for a field that carries a unit is refused."""
        set_field(self._doc, path, value)

    # --- MutableMapping over the top level ---------------------------------------
    def __getitem__(self, key: str) -> Any:
        return self._doc[key]

    def __setitem__(self, key: str, value: Any) -> None:
        self._doc[key] = value

    def __delitem__(self, key: str) -> None:
        del self._doc[key]

    def __iter__(self) -> Iterator[str]:
        return iter(self._doc)

    def __len__(self) -> int:
        return len(self._doc)

    def __repr__(self) -> str:
        title = self._doc.get("title", "")
        return f"Model({str(title)!r}{', ' + str(self.path) if self.path else ''})"


def _walk(root: Any, steps: list[str | int], path: str) -> Any:
    node: Any = root
    for k, step in enumerate(steps):
        where = _render(steps[:k]) or "the model"
        if isinstance(step, int):
            if not isinstance(node, list):
                raise FieldError(f"field {path!r}: {where} is not a list, so [{step}] names nothing")
            if not 0 <= step < len(node):
                raise FieldError(f"field {path!r}: {where} has {len(node)} entries, no [{step}]")
            node = node[step]
        else:
            if not isinstance(node, MutableMapping):
                raise FieldError(f"field {path!r}: {where} is not a table")
            if step not in node:
                raise FieldError(f"field {path!r}: {where} has no field {step!r}")
            node = node[step]
    return node


def set_field(root: MutableMapping[str, Any], path: str, value: Any) -> None:
    """Sets an existing field of a model (a Model's document or the plain dict of one) named by its path.

    A value for a field with a unit must carry one (a bare number is refused,
    naming the unit the field has); a plain-number field takes a number, or a
    string holding one without a unit.
    """
    steps = parse_path(path)
    parent = _walk(root, steps[:-1], path)
    last = steps[-1]
    if isinstance(last, int):
        if not isinstance(parent, list) or not 0 <= last < len(parent):
            raise FieldError(f"field {path!r} names no entry of a list")
        old = parent[last]
    else:
        if not isinstance(parent, MutableMapping):
            raise FieldError(f"field {path!r}: {_render(steps[:-1])} is not a table")
        if last not in parent:
            raise FieldError(f"field {path!r}: {_render(steps[:-1]) or 'the model'} has no field {last!r}")
        old = parent[last]
    old_plain = _plain(old)
    if isinstance(old_plain, str) and isinstance(value, (int, float)) and not isinstance(value, bool):
        try:
            _, unit = quantity(old_plain)
        except ValueError:
            unit = ""
        if unit:
            raise FieldError(
                f"field {path!r} carries a unit ({old_plain!r}); give the value with its unit, "
                f"for example '{value} {unit}'"
            )
    if isinstance(old_plain, (int, float)) and isinstance(value, str) and not isinstance(old_plain, bool):
        try:
            number, unit = quantity(value)
        except ValueError:
            raise FieldError(f"field {path!r} is a number; {value!r} is not one") from None
        if unit:
            raise FieldError(f"field {path!r} is a plain number (no unit); {value!r} carries one")
        value = number
    if isinstance(old_plain, int) and not isinstance(old_plain, bool) and isinstance(value, float):
        if value.is_integer():
            value = int(value)
    parent[last] = value


def _render(steps: list[str | int]) -> str:
    out = ""
    for s in steps:
        out += f"[{s}]" if isinstance(s, int) else (("." if out else "") + s)
    return out


def _document_of(data: MutableMapping[str, Any]) -> tomlkit.TOMLDocument:
    # Through text, so lists of tables come out as [[...]] blocks as in a model file.
    try:
        text = tomlkit.dumps(dict(data))
        tomllib.loads(text)
    except (TypeError, ValueError, tomllib.TOMLDecodeError) as e:
        raise ValueError(f"the model holds a value TOML cannot store: {e}") from e
    return tomlkit.parse(text)
