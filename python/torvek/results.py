"""Results of one run: the results document of docs/results.schema.json.

The document comes straight from the engine's results structure when the
analysis ran in this process, or from the BASE.json that a `torvek` run
writes; both are the same document. This module reads no other file of the
engine. Tables are pandas DataFrames whose column names carry the
unit of the problem, for example ``"deflection (in)"`` or ``"moment (kN-m)"``.
"""
from __future__ import annotations

import json
from dataclasses import dataclass
from pathlib import Path
from collections.abc import Callable
from typing import TYPE_CHECKING, Any

import pandas as pd

if TYPE_CHECKING:  # matplotlib is imported only when a figure is drawn
    from matplotlib.figure import Figure

__all__ = ["Results", "Problem", "SUPPORTED_SCHEMA_MAJOR"]

SUPPORTED_SCHEMA_MAJOR = 1

# The unit (key of the problem's "units") of every station-table column.
_STATION_UNITS = {
    "station": None,
    "depth": "depth",
    "deflection": "deflection",
    "slope": "slope",
    "moment": "moment",
    "shear": "shear",
    "soilReaction": "soilReaction",
    "netForce": "force",
    "EI": "EI",
    "appliedPressure": "pressureLoad",
    "netPressure": "pressureLoad",
}
# A problem without outcome lines, in words: a deck that asks for an echo
# only (a negative iteration limit or count of specified points).
_OUTCOME_WORDS = {"echoOnly": "the deck stops after its echo by its own request, no analysis"}

_SNAKE = {
    "soilReaction": "soil_reaction",
    "netForce": "net_force",
    "appliedPressure": "applied_pressure",
    "netPressure": "net_pressure",
}

# Support columns: (JSON key, column name, unit key).
_ANCHOR_COLUMNS = [
    ("station", "station", None),
    ("depth", "depth", "depth"),
    ("spacing", "spacing", "depth"),
    ("area", "area", None),
    ("angle", "angle", "deg"),
    ("prestress", "prestress", "force"),
    ("horizontalForcePerStation", "horizontal_force_per_station", "force"),
    ("forcePerStation", "force_per_station", "force"),
    ("forcePerAnchor", "force_per_anchor", "force"),
]


def _label(name: str, unit: str | None) -> str:
    return f"{name} ({unit})" if unit else name


@dataclass
class Problem:
    """One problem or construction stage of a run."""

    data: dict[str, Any]

    @property
    def index(self) -> int:
        return int(self.data["index"])

    @property
    def heading(self) -> str:
        return str(self.data.get("heading", ""))

    @property
    def kind(self) -> str:
        return str(self.data.get("kind", "single"))

    @property
    def stage(self) -> int | None:
        return self.data.get("stage")

    @property
    def outcome(self) -> str:
        """``completed``, ``deflectionExceeded``, ``notClosed``, ``stopped`` or ``echoOnly`` (deck's own stop)."""
        return str(self.data["outcome"])

    @property
    def completed(self) -> bool:
        return self.outcome == "completed"

    @property
    def outcome_messages(self) -> list[str]:
        return list(self.data.get("outcomeMessages", []))

    @property
    def iterations(self) -> int | None:
        return self.data.get("iterations")

    @property
    def robust_iteration(self) -> dict[str, Any] | None:
        """What the robust iteration did (solves, shortenedSolves, cyclesLeft, longestCycle); None without it."""
        return self.data.get("iteration")

    @property
    def has_results(self) -> bool:
        return bool(self.data.get("hasResults"))

    @property
    def units(self) -> dict[str, str]:
        return dict(self.data.get("units", {}))

    def unit(self, key: str | None) -> str | None:
        if key is None:
            return None
        if key == "deg":
            return "deg"
        return self.data.get("units", {}).get(key)

    @property
    def stations(self) -> pd.DataFrame:
        """The station table: station, depth, deflection, slope, moment, shear, soil reaction, … with units."""
        st = self.data.get("stations", {"columns": list(_STATION_UNITS), "rows": []})
        cols = [_label(_SNAKE.get(c, c), self.unit(_STATION_UNITS.get(c))) for c in st["columns"]]
        df = pd.DataFrame(st["rows"], columns=cols, dtype=float)
        if len(df):
            df[cols[0]] = df[cols[0]].astype(int)
        return df

    @property
    def supports(self) -> pd.DataFrame:
        """Tie-backs and struts, one row each: kind, number, station, depth, forces (per anchor and per station)."""
        sup = self.data.get("supports", {})
        rows = []
        for kind, key in (("tie-back", "tieBacks"), ("strut", "struts")):
            for a in sup.get(key, []):
                row: dict[str, Any] = {"kind": kind, "number": a["number"]}
                for jk, name, uk in _ANCHOR_COLUMNS:
                    row[_label(name, self.unit(uk))] = a.get(jk)
                wale = a.get("wale") or {}
                row["wale"] = wale.get("support")
                row[_label("wale_reaction", self.unit("force"))] = wale.get("horizontalReaction")
                row[_label("wale_max_moment", self.unit("waleMoment"))] = wale.get("maxMoment")
                rows.append(row)
        cols = ["kind", "number"] + [_label(n, self.unit(u)) for _, n, u in _ANCHOR_COLUMNS]
        cols += ["wale", _label("wale_reaction", self.unit("force")), _label("wale_max_moment", self.unit("waleMoment"))]
        return pd.DataFrame(rows, columns=cols)

    @property
    def restraints(self) -> pd.DataFrame:
        rs = self.data.get("supports", {}).get("restraints", [])
        cols = {
            "station": "station",
            "depth": _label("depth", self.unit("depth")),
            "force": _label("force", self.unit("force")),
            "moment": _label("moment", self.unit("moment")),
        }
        return pd.DataFrame([{cols[k]: r.get(k) for k in cols} for r in rs], columns=list(cols.values()))

    @property
    def extremes(self) -> dict[str, dict[str, Any] | None]:
        """Largest magnitudes of deflection, moment, shear and soil reaction: signed value, depth, station, unit."""
        out: dict[str, dict[str, Any] | None] = {}
        for key, e in self.data.get("extremes", {}).items():
            out[key] = None if e is None else {**e, "unit": self.unit(key)}
        return out

    @property
    def toe_deflection(self) -> float | None:
        rows = self.data.get("stations", {}).get("rows", [])
        return float(rows[-1][2]) if rows else None


class Results:
    """The results of one run: every problem or stage, warnings, stops, and the JSON they came from."""

    def __init__(
        self, data: dict[str, Any], workdir: Path | None = None, advice: Callable[[], list[str]] | None = None
    ):
        if data.get("schema") != "torvek-results":
            raise ValueError("not a torvek results document (its 'schema' is not 'torvek-results')")
        version = str(data.get("schemaVersion", "0"))
        major = int(version.split(".")[0]) if version.split(".")[0].isdigit() else -1
        if major != SUPPORTED_SCHEMA_MAJOR:
            raise ValueError(
                f"results schema version {version} is not supported (this package reads {SUPPORTED_SCHEMA_MAJOR}.x)"
            )
        self._data = data
        # The warnings on likely mistakes in the deck, when they are still to be worked out
        # (an analysis in process leaves them until someone asks: it takes about as long
        # as the analysis).
        self._advice = advice
        #: The folder holding the engine's files when the run kept them (``run(..., workdir=...)``).
        self.workdir = workdir
        self.problems = [Problem(p) for p in data.get("problems", [])]

    @property
    def data(self) -> dict[str, Any]:
        """The results document, as BASE.json holds it."""
        if self._advice is not None:
            advice, self._advice = self._advice, None
            self._data["warnings"] = list(self._data.get("warnings", [])) + list(advice())
        return self._data

    def __getstate__(self) -> dict[str, Any]:
        self.data  # the warnings worked out: what is pickled is plain data
        return dict(self.__dict__)

    @classmethod
    def from_json(cls, path_or_text: str | Path) -> "Results":
        p = Path(path_or_text) if not str(path_or_text).lstrip().startswith("{") else None
        if p is not None:
            return cls(json.loads(p.read_text(encoding="utf-8")), workdir=p.parent)
        return cls(json.loads(str(path_or_text)))

    def to_json(self, path: str | Path | None = None, indent: int | None = None) -> str:
        """The results as JSON text (the engine's BASE.json document); written to ``path`` if given."""
        text = json.dumps(self.data, indent=indent)
        if path is not None:
            Path(path).write_text(text, encoding="utf-8")
        return text

    # --- the run as a whole ------------------------------------------------------
    @property
    def ended_normally(self) -> bool:
        return bool(self.data.get("endedNormally"))

    @property
    def stops(self) -> list[str]:
        """The report's error and stop lines (an input error is named here, with its record and line)."""
        return list(self.data.get("stops", []))

    @property
    def warnings(self) -> list[str]:
        return list(self.data.get("warnings", [])) + list(self.data.get("readErrors", []))

    @property
    def ok(self) -> bool:
        """True when the run ended normally and every problem completed."""
        return self.ended_normally and not self.stops and bool(self.problems) and all(
            p.completed for p in self.problems
        )

    @property
    def outcome(self) -> str:
        """``completed`` when every problem completed, else the first other outcome (``stopped`` for a run stop)."""
        for p in self.problems:
            if not p.completed:
                return p.outcome
        if self.stops or not self.problems:
            return "stopped"
        return "completed"

    @property
    def reason(self) -> str:
        """Why the run did not complete, in the report's words ('' when it did)."""
        if self.outcome == "completed":
            return ""
        parts = list(self.stops)
        for p in self.problems:
            if not p.completed:
                said = _OUTCOME_WORDS.get(p.outcome, p.outcome)
                parts += [f"{p.heading}: {m}" for m in p.outcome_messages] or [f"{p.heading}: {said}"]
        return "; ".join(dict.fromkeys(parts)) or "the run did not complete"

    def __getitem__(self, i: int) -> Problem:
        return self.problems[i]

    def __len__(self) -> int:
        return len(self.problems)

    def _last_with_results(self) -> Problem:
        for p in reversed(self.problems):
            if p.has_results:
                return p
        raise ValueError("no problem of this run has results: " + (self.reason or "nothing was solved"))

    @property
    def stations(self) -> pd.DataFrame:
        """Station table of the last problem (or stage) with results."""
        return self._last_with_results().stations

    @property
    def supports(self) -> pd.DataFrame:
        """Supports of the last problem (or stage) with results."""
        return self._last_with_results().supports

    @property
    def extremes(self) -> dict[str, dict[str, Any] | None]:
        return self._last_with_results().extremes

    _CHECK_COLUMNS = [
        "id", "title", "item", "problem", "demand", "capacity", "unit", "utilisation", "depth", "station", "pass",
        "formula",
    ]

    @property
    def checks(self) -> pd.DataFrame:
        """The design checks, one row each, failures first then by utilisation (empty without strength data).

        Demand and capacity are in the row's ``unit``; ``depth`` (the results' depth unit) and ``station``
        are empty where no station governs. See docs/design-checks.md."""
        d = self.data.get("checks")
        rows = [] if not d else [{k: c.get(k) for k in self._CHECK_COLUMNS} for c in d.get("checks", [])]
        df = pd.DataFrame(rows, columns=self._CHECK_COLUMNS)
        if df.empty:
            return df
        df["utilisation"] = df["utilisation"].astype(float).fillna(float("inf"))
        return df.sort_values(["pass", "utilisation"], ascending=[True, False], kind="stable").reset_index(drop=True)

    @property
    def checks_missing(self) -> list[str]:
        """The checks not made, each with the data it lacks."""
        d = self.data.get("checks")
        return list(d.get("missing", [])) if d else []

    def summary(self) -> pd.DataFrame:
        """One row per problem: heading, stage, outcome, iterations and the extremes with their depths."""
        rows = []
        for p in self.problems:
            row: dict[str, Any] = {
                "problem": p.index,
                "heading": p.heading,
                "stage": p.stage,
                "outcome": p.outcome,
                "iterations": p.iterations,
            }
            for key, e in p.extremes.items():
                unit = p.unit(key)
                row[_label(f"max_{_SNAKE.get(key, key)}", unit)] = None if e is None else e["value"]
                row[_label(f"max_{_SNAKE.get(key, key)}_depth", p.unit("depth"))] = None if e is None else e["depth"]
            rows.append(row)
        return pd.DataFrame(rows)

    def plot(self, quantities: tuple[str, ...] = ("deflection", "moment", "shear", "soil_reaction")) -> "Figure":
        """Diagrams against depth (depth downwards), every problem with results overlaid; returns the Figure."""
        from matplotlib.figure import Figure  # no pyplot: works without a display and in threads

        with_results = [p for p in self.problems if p.has_results]
        fig = Figure(figsize=(3.2 * len(quantities), 6.0), layout="constrained")
        axes = fig.subplots(1, len(quantities), sharey=True, squeeze=False)[0]
        if not with_results:
            fig.suptitle("No results: " + (self.reason or "nothing was solved"))
            return fig
        for p in with_results:
            df = p.stations
            depth_col = df.columns[1]
            label = f"stage {p.stage}" if p.stage is not None else p.heading[:40]
            for ax, q in zip(axes, quantities):
                col = next((c for c in df.columns if c == q or c.startswith(q + " (")), None)
                if col is None:
                    raise ValueError(f"no column {q!r} in the station table (have {list(df.columns)})")
                ax.plot(df[col], df[depth_col], label=label)
                ax.set_xlabel(col.replace("_", " "))
                ax.axvline(0.0, color="0.6", linewidth=0.6)
                ax.grid(True, linewidth=0.3)
                ax.ticklabel_format(axis="x", style="sci", scilimits=(-3, 4))
        axes[0].set_ylabel(with_results[0].stations.columns[1])
        axes[0].invert_yaxis()
        if len(with_results) > 1:
            axes[-1].legend(fontsize="small")
        title = self.problems[0].data.get("title") or self.problems[0].heading
        fig.suptitle(str(title))
        return fig

    def __repr__(self) -> str:
        return f"Results({len(self.problems)} problem(s), outcome={self.outcome!r})"

