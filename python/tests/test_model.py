"""The model as Python data: fields by name and by path, saving with comments kept, round trips."""
from __future__ import annotations

import difflib
import tomllib

import pytest

import torvek
from conftest import MODELS
from torvek.model import FieldError, parse_path, quantity

ANCHORED = MODELS / "anchored_fhwa.toml"


def changed_lines(a: str, b: str) -> list[str]:
    return [ln for ln in difflib.ndiff(a.splitlines(), b.splitlines()) if ln[:1] in "+-"]


def test_edits_by_name_and_path_save_only_what_changed(tmp_path):
    original = ANCHORED.read_text()
    m = torvek.Model.load(ANCHORED)
    m["wall"]["height"] = "38 ft"
    m.set("support[0].prestress", "25000 lbf")
    m.set("soil[1].phi", "34 deg")
    m.set("analysis.max_iterations", 150.0)  # an integer field stays an integer
    out = m.save(tmp_path / "edited.toml")
    text = out.read_text()
    diff = changed_lines(original, text)
    assert '+ height = "38 ft"' in diff and '- height = "420 in"' in diff
    assert '+ prestress = "25000 lbf"' in diff and '- prestress = "20000 lbf"' in diff
    assert "+ max_iterations = 150" in diff
    assert len(diff) == 8
    # Comments are kept.
    assert [ln for ln in text.splitlines() if ln.startswith("#")] == [
        ln for ln in original.splitlines() if ln.startswith("#")
    ]
    back = torvek.Model.load(out)
    assert back.get("wall.height") == "38 ft"
    assert back.get("support[0].prestress") == "25000 lbf"
    assert back.get("soil[1].phi") == "34 deg"
    assert back.get("analysis.max_iterations") == 150 and isinstance(back.get("analysis.max_iterations"), int)


@pytest.mark.parametrize("model", sorted(MODELS.glob("*.toml")), ids=lambda p: p.stem)
def test_every_example_round_trips(model, tmp_path):
    text = model.read_text()
    m = torvek.Model.load(model)
    assert m.dumps() == text  # loading and saving unchanged changes nothing
    plain = m.to_dict()
    assert plain == tomllib.loads(text)
    assert torvek.Model.from_dict(plain).to_dict() == plain
    saved = m.save(tmp_path / model.name)
    assert tomllib.loads(saved.read_text()) == plain


@pytest.mark.parametrize(
    "path, value, words",
    [
        ("wall.toe", "42 ft", "wall has no field 'toe'"),
        ("soil[7].phi", "30 deg", "soil has 2 entries, no \\[7\\]"),
        ("wall[0].height", "30 ft", "wall is not a list"),
        ("wall.height", 38, "carries a unit .* '38 in'"),
        ("analysis.increments", "60 in", "plain number .* carries one"),
        ("analysis.increments", "sixty", "is a number; 'sixty' is not one"),
        ("wall..height", "1 ft", "bad field path"),
    ],
)
def test_bad_field_paths_and_values_are_refused_by_name(path, value, words):
    m = torvek.Model.load(ANCHORED)
    before = m.dumps()
    with pytest.raises(FieldError, match=words):
        m.set(path, value)
    assert m.dumps() == before


def test_paths_and_quantities():
    assert parse_path("wall.section[0].cross_section.I") == ["wall", "section", 0, "cross_section", "I"]
    assert parse_path("a[1][2].b") == ["a", 1, 2, "b"]
    assert quantity("12.5 ft") == (12.5, "ft")
    assert quantity("-3e2 lbf/in") == (-300.0, "lbf/in")
    assert quantity(4) == (4.0, "")
    with pytest.raises(ValueError):
        quantity("ft 12")


def test_copy_is_independent():
    m = torvek.Model.load(ANCHORED)
    c = m.copy()
    c.set("wall.height", "40 ft")
    assert m.get("wall.height") == "420 in"


def test_bad_toml_names_the_line(tmp_path):
    p = tmp_path / "bad.toml"
    p.write_text('title = "x"\n[wall\nheight = "3 ft"\n')
    with pytest.raises(ValueError, match=r"bad.toml: not a valid TOML model: .*line 2"):
        torvek.Model.load(p)
