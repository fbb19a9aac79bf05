"""The workbench server: one page and a small JSON API on the loopback address.

Why the standard library's http.server: the API is a dozen small JSON calls
from one person's browser on the same machine, so a threaded server of the
standard library carries it with nothing to install, and every limit (body
size, socket time-out, which files can be served) stays in plain sight here.

Safety of a server on the engineer's own machine:

* it listens on 127.0.0.1 unless ``--host`` names another address, which is
  warned about on start;
* a random token is part of the printed address; every API call must carry it
  in the header ``X-Torvek-Token`` (never in the address: the page takes it out
  of the address bar and the history). A call with an Origin must come from the
  server's own; a POST must be JSON (Content-Type: application/json), which
  rules out the forms and plain-text posts another site could send without
  asking. The server sends no CORS headers, so another page cannot drive the
  API. On the loopback address the Host header must name the loopback too,
  which defeats DNS rebinding;
* request bodies are limited in size; runs, checks and conversions share one
  bounded queue (429 beyond it) and its slots, and each is limited in time;
  every malformed request is answered 4xx with a JSON message;
* no file is ever opened from a path taken from a request: the page's files
  are a fixed table, examples and run outputs are looked up by name among the
  files the server listed itself, and everything the server writes is inside
  its own working folder.

Analyses run through ``torvek.run`` (the same code path as ``torvek run``):
each in a folder of its own, as a separate process with a time limit; the
engine's files stay there for download.
"""
from __future__ import annotations

import argparse
import contextlib
import hmac
import http.server
import itertools
import json
import math
import os
import re
import secrets
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import tomllib
import urllib.parse
from dataclasses import dataclass, field
from http import HTTPStatus
from pathlib import Path
from typing import Any

from ..analysis import run as run_analysis
from ..engine import AnalysisTimeout, EngineCrash, EngineError, ModelError, TorvekError, find_torvek
from . import isolated, studyjob
from .command import MAX_REQUEST, MAX_STUDY_CASES, TIME_LIMIT

HERE = Path(__file__).resolve().parent
REPO = HERE.parents[2]

# The page's files: a fixed table, so that no request path reaches the disk.
# report.js and Chart.js are the HTML report's own diagram code, served from
# the repository (Chart.js is vendored from npm in third_party/chartjs).
STATIC_FILES = {
    "/": (HERE / "static" / "index.html", "text/html; charset=utf-8"),
    "/static/workbench.js": (HERE / "static" / "workbench.js", "text/javascript; charset=utf-8"),
    "/static/workbench.css": (HERE / "static" / "workbench.css", "text/css; charset=utf-8"),
    "/static/layout.js": (HERE / "static" / "layout.js", "text/javascript; charset=utf-8"),
    "/static/report.js": (REPO / "app" / "results" / "web" / "report.js", "text/javascript; charset=utf-8"),
    "/static/report.css": (REPO / "app" / "results" / "web" / "report.css", "text/css; charset=utf-8"),
    "/static/chart.umd.min.js": (REPO / "third_party" / "chartjs" / "chart.umd.min.js", "text/javascript; charset=utf-8"),
}
EXAMPLES = REPO / "examples" / "models"

# Only what the page itself needs; nothing remote, no inline script.
CSP = ("default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
       "connect-src 'self'; form-action 'none'; frame-ancestors 'none'; base-uri 'none'")

LOOPBACK = {"127.0.0.1", "localhost", "::1"}


@dataclass
class Limits:
    max_body: int = MAX_REQUEST       # bytes of one request body
    run_seconds: float = TIME_LIMIT   # one analysis, one check or conversion of a model, one study's plan
    check_seconds: float = 30.0       # the server's own call of `torvek fields`
    max_pending: int = 4              # analyses, checks and conversions waiting or running at once
    parallel: int = 2                 # of those, running at once
    max_depth: int = 64               # nesting of a request's JSON (a model needs fewer than ten)
    max_runs: int = 50                # runs kept (the oldest finished ones go first)
    max_study_cases: int = MAX_STUDY_CASES  # cases of one study started from the page
    study_workers: int = 2            # Dask worker processes of a study
    max_studies: int = 10             # studies kept (one runs at a time)


@dataclass
class RunRecord:
    id: str
    label: str
    folder: Path
    status: str = "queued"            # queued, running, done, failed
    submitted: float = field(default_factory=time.time)
    started: float | None = None
    finished: float | None = None
    error: str = ""
    errors: list[str] = field(default_factory=list)
    results: dict[str, Any] | None = None
    base: str = "model"

    def summary(self, limit: float) -> dict[str, Any]:
        now = time.time()
        elapsed = (self.finished or now) - (self.started or now) if self.started else 0.0
        out: dict[str, Any] = {"id": self.id, "label": self.label, "status": self.status, "elapsed": round(elapsed, 3),
                               "timeLimit": limit, "error": self.error, "errors": self.errors}
        if self.results is not None:
            probs = self.results.get("problems", [])
            out["outcome"] = "completed" if probs and all(p.get("outcome") == "completed" for p in probs) else (
                probs[-1].get("outcome") if probs else "stopped")
            withres = [p for p in probs if p.get("hasResults")]
            if withres:
                last = withres[-1]
                out["maxMoment"] = (last.get("extremes") or {}).get("moment")
                out["units"] = last.get("units")
        return out


class ApiError(Exception):
    def __init__(self, status: int, message: str, headers: dict[str, str] | None = None, **extra: Any):
        super().__init__(message)
        self.status = status
        self.headers = headers or {}
        self.extra = extra


class TooLong(ApiError):
    """A check or conversion stopped at the time limit (422: this model cannot be handled within it)."""


def busy(message: str) -> ApiError:
    return ApiError(429, message, headers={"Retry-After": "2"})


_DIAG = re.compile(r"^(?P<file>[^\n:]*):(?:(?P<line>\d+):)? (?P<rest>.*?)(?P<warn> \(warning\))?$")
_WHERE = re.compile(r"^\[\[?(?P<section>[\w.]+)\]\]?(?: (?P<index>\d+))?(?:, (?P<field>[\w.]+))?: (?P<what>.*)$")


def parse_diagnostic(line: str) -> dict[str, Any] | None:
    """One line of the model checker ("m.toml:31: [[soil]] 2, phi: what") as a path and message."""
    m = _DIAG.match(line.strip())
    if not m or m.group("file").startswith("torvek"):
        return None
    rest = m.group("rest")
    w = _WHERE.match(rest)
    path = None
    message = rest
    if w:
        parts = [w.group("section")]
        if w.group("index"):
            parts.append(str(int(w.group("index")) - 1))
        if w.group("field"):
            parts.append(w.group("field"))
        path = ".".join(parts)
        message = w.group("what")
    elif re.match(r"^[a-z_]+: ", rest):  # a top-level key ("title: ...")
        key, message = rest.split(": ", 1)
        path = key
    return {"path": path, "message": message, "severity": "warning" if m.group("warn") else "error",
            "text": rest, "line": int(m.group("line")) if m.group("line") else None}


def place_in_stages(diags: list[dict[str, Any]], text: str) -> list[dict[str, Any]]:
    """A message on a line inside a ``[[stage]]`` names the section as the stage has it
    ("[[support]] 1"); its path gets the stage's place (stage.0.support.0...), so the
    message stands at the stage's field and not at the model's own support."""
    starts = [i + 1 for i, ln in enumerate(text.splitlines()) if ln.strip() == "[[stage]]"]
    for d in diags:
        line = d.get("line")
        if not starts or not line or not d.get("path") or line < starts[0]:
            continue
        k = sum(1 for s in starts if s <= line) - 1
        if not d["path"].startswith("stage."):
            d["path"] = f"stage.{k}.{d['path']}"
    return diags


def _no_constant(name: str) -> Any:
    raise ValueError(f"{name} is not a JSON number")


def _finite(text: str) -> float:
    x = float(text)
    if not math.isfinite(x):
        raise ValueError(f"the number {text[:40]} is out of range")
    return x


def _json_kind(x: Any) -> str:
    return {list: "an array", str: "a string", bool: "true or false", type(None): "null"}.get(type(x), "a number")


def _check_json(body: Any, max_depth: int) -> None:
    """Refuses a request nested deeper than ``max_depth`` or holding text that is not
    Unicode (a lone surrogate such as "\\ud800", which JSON can spell but no file can hold)."""
    stack = [(body, 1)]
    while stack:
        x, depth = stack.pop()
        if isinstance(x, (dict, list)):
            if depth > max_depth:
                raise ApiError(400, f"the request is nested more than {max_depth} levels deep")
            items = x.items() if isinstance(x, dict) else enumerate(x)
            for k, v in items:
                if isinstance(k, str):
                    stack.append((k, depth))
                stack.append((v, depth + 1))
        elif isinstance(x, str):
            try:
                x.encode("utf-8")
            except UnicodeEncodeError:
                raise ApiError(400, f"the request holds text that is not Unicode: {x[:40]!r}")


def allowed_methods(parts: list[str]) -> set[str]:
    """The methods each API call takes (by the path after /api/); none for a path that is no call."""
    n = len(parts)
    head = parts[0] if parts else ""
    if (head, n) in {("fields", 1), ("examples", 1), ("examples", 2)} or (head == "runs" and n == 4 and parts[2] == "files"):
        return {"GET"}
    if parts in (["validate"], ["model", "parse"], ["model", "toml"], ["deck", "import"], ["deck", "export"]):
        return {"POST"}
    if head in ("runs", "studies") and n == 1:
        return {"GET", "POST"}
    if head in ("runs", "studies") and n == 2:
        return {"GET", "DELETE"}
    if head == "studies" and n == 3 and parts[2] == "cancel":
        return {"POST"}
    return set()


class Workbench:
    """The server's state: its folder, token, limits, the engine and the runs."""

    def __init__(self, workdir: Path | None = None, *, token: str | None = None, limits: Limits | None = None,
                 torvek: str | None = None):
        missing = [str(f) for f, _ in STATIC_FILES.values() if not f.is_file()]
        if missing:
            # The report's script and Chart.js are the repository's own files.
            raise TorvekError("the workbench's page files are missing (" + ", ".join(missing) + "); run it from "
                              "the repository: PYTHONPATH=python /usr/bin/python3 -m torvek serve")
        self._own_folder = workdir is None
        self.workdir = Path(tempfile.mkdtemp(prefix="torvek-workbench-")) if workdir is None else Path(workdir).resolve()
        self.workdir.mkdir(parents=True, exist_ok=True)
        (self.workdir / "runs").mkdir(exist_ok=True)
        (self.workdir / "scratch").mkdir(exist_ok=True)
        self.token = token or secrets.token_urlsafe(32)
        self.limits = limits or Limits()
        self.exe = find_torvek(torvek)
        self.runs: dict[str, RunRecord] = {}
        self.lock = threading.Lock()
        self.slots = threading.Semaphore(self.limits.parallel)
        self.pending = 0  # runs, checks and conversions admitted and not yet ended
        isolated.warm_up()
        self._counter = itertools.count(1)
        self._fields: dict[str, Any] | None = None
        self.studies: dict[str, studyjob.StudyJob] = {}
        self._study_counter = itertools.count(1)
        self.host = "127.0.0.1"
        self.port = 0

    # ---- the engine's commands ------------------------------------------
    def _torvek(self, args: list[str], cwd: Path, deadline: float | None = None) -> subprocess.CompletedProcess[str]:
        limit = self.limits.check_seconds if deadline is None else max(0.0, deadline - time.monotonic())
        try:
            return subprocess.run([str(self.exe), *args], cwd=cwd, capture_output=True, text=True, errors="replace",
                                  timeout=limit, stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            if deadline is None:
                raise ApiError(500, f"torvek {args[0]} took longer than {limit:g} s")
            raise self._too_long()

    # ---- admission: every request that starts work counts, and waits for a slot ---------
    def admit(self) -> None:
        """Counts one more run, check or conversion, or refuses it (429) when the queue is full."""
        with self.lock:
            if self.pending >= self.limits.max_pending:
                raise busy(f"{self.pending} analyses and checks are already waiting or running (at most "
                           f"{self.limits.max_pending}); try again when one ends")
            self.pending += 1

    def release(self) -> None:
        with self.lock:
            self.pending -= 1

    @contextlib.contextmanager
    def check_slot(self) -> Any:
        """Admission and one of the analyses' slots for a check or conversion; yields its deadline.
        Waiting for the slot may take at most the time limit, and so may the work itself."""
        self.admit()
        try:
            if not self.slots.acquire(timeout=self.limits.run_seconds):
                raise busy("the server is busy with other analyses; try again when one ends")
            try:
                yield time.monotonic() + self.limits.run_seconds
            finally:
                self.slots.release()
        finally:
            self.release()

    def _too_long(self) -> ApiError:
        return TooLong(422, f"the model could not be handled within the time limit of {self.limits.run_seconds:g} s")

    def fields(self) -> dict[str, Any]:
        """The model's fields (`torvek fields`), from which the page builds its form."""
        if self._fields is None:
            out = self._torvek(["fields", "--json"], self.workdir)
            if out.returncode != 0:
                raise ApiError(500, "torvek fields failed: " + out.stderr.strip())
            self._fields = json.loads(out.stdout)
        return self._fields

    def _scratch(self) -> Path:
        return Path(tempfile.mkdtemp(dir=self.workdir / "scratch"))

    @staticmethod
    def need_model(model: Any) -> None:
        if model is None:
            raise ApiError(400, "model: missing (the model as a JSON object)")
        if not isinstance(model, dict):
            raise ApiError(400, "model: must be a JSON object (the model's sections)")

    def model_text(self, model: Any, deadline: float) -> str:
        """The model's TOML text, written by the package's model code in a process of its
        own under the time limit (its time grows faster than the model's size)."""
        self.need_model(model)
        try:
            return isolated.call("model_toml", model, timeout=max(0.0, deadline - time.monotonic()))
        except isolated.TimeLimit:
            raise self._too_long()
        except isolated.Refused as e:  # a value TOML cannot hold
            raise ApiError(e.status, f"the model cannot be written as TOML: {e}")

    def model_toml(self, model: Any) -> dict[str, Any]:
        self.need_model(model)
        with self.check_slot() as deadline:
            return {"text": self.model_text(model, deadline)}

    def validate(self, model: Any) -> dict[str, Any]:
        """Checks a model as `torvek deck` does: its errors, and the warnings of the
        model and of `torvek check` on its deck, each at the model's section and field."""
        self.need_model(model)
        with self.check_slot() as deadline:
            return self._validate(model, deadline)

    def _validate(self, model: Any, deadline: float) -> dict[str, Any]:
        text = self.model_text(model, deadline)
        folder = self._scratch()
        try:
            (folder / "model.toml").write_text(text, encoding="utf-8")
            out = self._torvek(["deck", "model.toml", "-o", str(folder)], folder, deadline)
            diags = place_in_stages([d for d in (parse_diagnostic(ln) for ln in out.stderr.splitlines()) if d], text)
            ok = out.returncode == 0 and (folder / "model.dat").is_file()
            return {"ok": ok, "diagnostics": diags}
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def export_deck(self, model: Any) -> dict[str, Any]:
        self.need_model(model)
        with self.check_slot() as deadline:
            return self._export_deck(model, deadline)

    def _export_deck(self, model: Any, deadline: float) -> dict[str, Any]:
        text = self.model_text(model, deadline)
        folder = self._scratch()
        try:
            (folder / "model.toml").write_text(text, encoding="utf-8")
            out = self._torvek(["deck", "model.toml", "-o", str(folder)], folder, deadline)
            deck = folder / "model.dat"
            if out.returncode != 0 or not deck.is_file():
                diags = [d for d in (parse_diagnostic(ln) for ln in out.stderr.splitlines()) if d]
                raise ApiError(422, "the model has errors; no deck written", diagnostics=diags)
            return {"deck": deck.read_text(encoding="utf-8", errors="replace")}
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def import_deck(self, text: Any) -> dict[str, Any]:
        if not isinstance(text, str) or not text.strip():
            raise ApiError(400, "text: missing or not a string (the deck's text)")
        with self.check_slot() as deadline:
            return self._import_deck(text, deadline)

    def _import_deck(self, text: str, deadline: float) -> dict[str, Any]:
        folder = self._scratch()
        try:
            (folder / "deck.dat").write_text(text if text.endswith("\n") else text + "\n", encoding="utf-8")
            out = self._torvek(["model", "deck.dat"], folder, deadline)
            if out.returncode != 0:
                raise ApiError(422, "the deck cannot be converted: " + (out.stderr.strip() or "no model written"))
            return {"model": self.parse_model(out.stdout)["model"]}
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    @staticmethod
    def parse_model(text: Any) -> dict[str, Any]:
        if not isinstance(text, str):
            raise ApiError(400, "text: missing or not a string (the model file's text)")
        try:
            return {"model": tomllib.loads(text)}
        except tomllib.TOMLDecodeError as e:
            raise ApiError(422, f"not a TOML model file: {e}")

    def examples(self) -> dict[str, Path]:
        return {p.stem: p for p in sorted(EXAMPLES.glob("*.toml"))} if EXAMPLES.is_dir() else {}

    # ---- runs --------------------------------------------------------------
    def submit(self, model: Any, label: Any) -> RunRecord:
        self.need_model(model)
        if label is not None and not isinstance(label, str):
            raise ApiError(400, "label: must be a string")
        # The run counts from here until its analysis ends (released by _run).
        self.admit()
        with self.lock:
            self._prune()
            n = next(self._counter)
            rid = f"r{n}"
            folder = self.workdir / "runs" / rid
            folder.mkdir(parents=True)
            name = label if isinstance(label, str) and label.strip() else f"Run {n}"
            rec = RunRecord(id=rid, label=name.strip()[:80], folder=folder)
            self.runs[rid] = rec
        try:
            threading.Thread(target=self._run, args=(rec, model), daemon=True).start()
        except BaseException as e:
            rec.status, rec.error, rec.finished = "failed", f"the run could not start: {e}", time.time()
            self.release()
        return rec

    def _prune(self) -> None:
        finished = [r for r in self.runs.values() if r.status in ("done", "failed")]
        while len(self.runs) >= self.limits.max_runs and finished:
            old = min(finished, key=lambda r: r.submitted)
            finished.remove(old)
            del self.runs[old.id]
            shutil.rmtree(old.folder, ignore_errors=True)

    def _run(self, rec: RunRecord, model: dict[str, Any]) -> None:
        with self.slots:
            rec.started = time.time()
            rec.status = "running"
            # The time limit holds for the whole run: writing its model and the analysis.
            deadline = time.monotonic() + self.limits.run_seconds
            try:
                text = self.model_text(model, deadline)
                (rec.folder / "model.toml").write_text(text, encoding="utf-8")
                # The same path as `torvek run`: the package writes the deck from the
                # model in the run's folder and runs it there as its own process.
                run_analysis(rec.folder / "model.toml", rec.folder, timeout=max(0.001, deadline - time.monotonic()),
                             torvek=str(self.exe), html=True)
                rec.results = json.loads((rec.folder / "model.json").read_text(encoding="utf-8"))
                rec.status = "done"
            except ModelError as e:
                rec.status, rec.error, rec.errors = "failed", "the model has errors", list(e.errors)
            except AnalysisTimeout:
                rec.status, rec.error = "failed", f"the analysis took longer than {self.limits.run_seconds:g} s and was stopped"
            except TooLong:
                rec.status, rec.error = "failed", f"the run took longer than {self.limits.run_seconds:g} s and was stopped"
            except ApiError as e:  # the model could not be written as TOML
                rec.status, rec.error = "failed", str(e)
            except (EngineCrash, EngineError, TorvekError, OSError, ValueError) as e:
                rec.status, rec.error = "failed", str(e)
            finally:
                rec.finished = time.time()
                self.release()

    def run_files(self, rec: RunRecord) -> list[str]:
        return sorted(p.name for p in rec.folder.iterdir() if p.is_file())

    # ---- studies -----------------------------------------------------------
    def submit_study(self, body: Any) -> studyjob.StudyJob:
        self.need_model(body.get("model"))
        with self.lock:
            if any(j.status in ("queued", "running") for j in self.studies.values()):
                raise busy("a study is already running; cancel it or wait for it to end")
        # The plan (the model written, its cases built) is the package's Python code: in a
        # process of its own, under the time limit and in one of the analyses' slots.
        with self.check_slot() as deadline:
            try:
                text, definition, names, values = isolated.call(
                    "study_plan", body.get("model"), body.get("vary"), body.get("output", "max_moment"),
                    self.limits.max_study_cases, timeout=max(0.0, deadline - time.monotonic()))
            except isolated.TimeLimit:
                raise self._too_long()
            except isolated.Refused as e:
                raise ApiError(e.status, str(e))
        with self.lock:
            if any(j.status in ("queued", "running") for j in self.studies.values()):
                raise ApiError(429, "a study is already running; cancel it or wait for it to end")
            finished = sorted((j for j in self.studies.values()), key=lambda j: j.submitted)
            while len(self.studies) >= self.limits.max_studies and finished:
                old = finished.pop(0)
                del self.studies[old.id]
                shutil.rmtree(old.folder, ignore_errors=True)
            n = next(self._study_counter)
            sid = f"s{n}"
            folder = self.workdir / "studies" / sid
            folder.mkdir(parents=True)
            label = body.get("label")
            name = label.strip()[:80] if isinstance(label, str) and label.strip() else f"Study {n}"
            job = studyjob.StudyJob(id=sid, label=name, folder=folder, inputs=names, cases=values,
                                    output=body.get("output", "max_moment"), total=len(values))
            self.studies[sid] = job
        workers = max(1, min(self.limits.study_workers, len(values)))
        try:
            studyjob.start(job, text, definition, torvek=str(self.exe), workers=workers, timeout=self.limits.run_seconds)
        except OSError as e:
            job.status, job.error = "failed", f"the study could not start: {e}"
            return job
        # The whole study may take its cases' time limits in turn on each worker, and the cluster's start.
        limit = self.limits.run_seconds * math.ceil(len(values) / workers) + 60
        threading.Thread(target=studyjob.wait, args=(job, limit), daemon=True).start()
        return job

    def close(self) -> None:
        for job in list(self.studies.values()):
            studyjob.cancel(job)
        if self._own_folder:
            shutil.rmtree(self.workdir, ignore_errors=True)


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "torvek-workbench"
    sys_version = ""
    protocol_version = "HTTP/1.1"
    timeout = 30  # a client that stops sending mid-request is dropped

    @property
    def wb(self) -> Workbench:
        return self.server.workbench  # type: ignore[attr-defined]

    def log_message(self, format: str, *args: Any) -> None:  # quiet: the engineer's terminal shows the address only
        if os.environ.get("TORVEK_WORKBENCH_LOG"):
            super().log_message(format, *args)

    # ---- plumbing ------------------------------------------------------------
    def _send(self, status: int, body: bytes, ctype: str, extra: dict[str, str] | None = None) -> None:
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Referrer-Policy", "no-referrer")
        self.send_header("Content-Security-Policy", CSP)
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        if self.close_connection:
            self.send_header("Connection", "close")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _json(self, status: int, obj: Any, extra: dict[str, str] | None = None) -> None:
        self._send(status, json.dumps(obj).encode("utf-8"), "application/json; charset=utf-8", extra)

    def send_error(self, code: int, message: str | None = None, explain: str | None = None) -> None:
        """The standard library's own refusals (a request line or header it cannot read, a
        method no call takes) answered in JSON like every other refusal, and always 4xx:
        they are the request's faults, not the server's."""
        self.close_connection = True
        if self.request_version == "HTTP/0.9":  # a request line it could not read: answer with a status line all the same
            self.request_version = "HTTP/1.0"
        if code == HTTPStatus.NOT_IMPLEMENTED:
            self._json(405, {"error": f"the method {self.command} is not allowed"}, {"Allow": "GET, HEAD, POST, DELETE"})
            return
        if code >= 500:  # an HTTP version it does not speak
            code = 400
        self._json(code, {"error": message or HTTPStatus(code).phrase})

    def _host_ok(self) -> bool:
        if self.wb.host not in LOOPBACK:
            return True
        host = (self.headers.get("Host") or "").strip().lower()
        if host.startswith("["):
            name = host[1:host.find("]")] if "]" in host else host
        else:
            name = host.rsplit(":", 1)[0]
        return name in LOOPBACK

    def _origin_ok(self) -> bool:
        """No Origin (a request the browser did not make for a page) or the server's own: the
        address the request was sent to (its Host), which on the loopback is checked above."""
        origin = self.headers.get("Origin")
        if origin is None:
            return True
        own = {f"http://{h}" for h in (self.headers.get("Host"), self.server.own_address) if h}  # type: ignore[attr-defined]
        return origin.strip().lower() in {o.lower() for o in own}

    def _check_token(self, query: dict[str, list[str]]) -> None:
        given = self.headers.get("X-Torvek-Token")
        if given is None:
            if query.get("token"):
                raise ApiError(403, "the token must come in the X-Torvek-Token header, not in the address: "
                                    "open the address the server printed and use the page")
            raise ApiError(403, "missing token: open the address the server printed")
        if not hmac.compare_digest(given.encode("utf-8", "replace"), self.wb.token.encode("utf-8")):
            raise ApiError(403, "wrong token: open the address the server printed")

    def _declared_body(self) -> int | None:
        """Bytes of request body the client announced and the server has not read; None when
        it cannot tell (a chunked body, a length that is not a number)."""
        if self.headers.get("Transfer-Encoding"):
            return None
        lengths = self.headers.get_all("Content-Length") or []
        if not lengths:
            return 0
        try:
            n = int(lengths[0])
        except ValueError:
            return None
        return n if n >= 0 and len(set(lengths)) == 1 else None

    def _check_body_kind(self, method: str) -> None:
        if method == "POST":
            ctype = self.headers.get("Content-Type") or ""
            kind, *params = [p.strip().lower() for p in ctype.split(";")]
            charset = next((p.split("=", 1)[1].strip('"') for p in params if p.startswith("charset=")), "utf-8")
            if kind != "application/json" or charset != "utf-8":
                raise ApiError(415, f"the request body must be JSON (Content-Type: application/json), not {ctype or 'without a type'}")
        elif self._unread != 0:
            raise ApiError(400, f"a {method} call takes no request body")

    def _body(self) -> dict[str, Any]:
        """The request's JSON object, read whole within the body limit."""
        if self.headers.get("Transfer-Encoding"):
            raise ApiError(411, "send the request body with a Content-Length (chunked bodies are not read)")
        lengths = self.headers.get_all("Content-Length") or []
        if not lengths:
            raise ApiError(411, "a request body needs a Content-Length")
        if len(set(lengths)) > 1:
            raise ApiError(400, "more than one Content-Length")
        try:
            n = int(lengths[0])
        except ValueError:
            raise ApiError(400, f"Content-Length is not a number: {lengths[0][:40]!r}")
        if n < 0:
            raise ApiError(400, "Content-Length is negative")
        limit = self.wb.limits.max_body
        if n > limit:
            raise ApiError(413, f"the request is larger than {limit} bytes ({n} bytes)")
        raw = self.rfile.read(n)
        self._unread = 0 if len(raw) == n else None
        if len(raw) < n:
            raise ApiError(400, f"the request body ended after {len(raw)} of {n} bytes")
        if not raw.strip():
            raise ApiError(400, "the request body is empty: send a JSON object")
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError as e:
            raise ApiError(400, f"the request body is not UTF-8 (byte {e.start})")
        try:
            body = json.loads(text, parse_constant=_no_constant, parse_float=_finite)
        except RecursionError:
            raise ApiError(400, f"the request is nested more than {self.wb.limits.max_depth} levels deep")
        except ValueError as e:  # the decoder's message names the line and column
            raise ApiError(400, f"the request body is not JSON: {e}")
        _check_json(body, self.wb.limits.max_depth)
        if not isinstance(body, dict):
            raise ApiError(400, f"the request body must be a JSON object, not {_json_kind(body)}")
        return body

    def _linger(self) -> None:
        """After refusing a request whose body was not read: says so to the client, then reads
        and drops what it still sends for a moment before closing, so that the client reads
        the answer instead of a reset connection."""
        self.close_connection = True
        try:
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_WR)
            self.connection.settimeout(2)
            left, end = 64 << 20, time.monotonic() + 5
            while left > 0 and time.monotonic() < end:
                chunk = self.rfile.read1(min(left, 1 << 16))
                if not chunk:
                    break
                left -= len(chunk)
        except OSError:
            pass

    def do_HEAD(self) -> None:
        self.do_GET()

    def do_GET(self) -> None:
        self._dispatch("GET")

    def do_POST(self) -> None:
        self._dispatch("POST")

    def do_DELETE(self) -> None:
        self._dispatch("DELETE")

    def _dispatch(self, method: str) -> None:
        self._unread = self._declared_body()
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        path = url.path
        try:
            if not self._host_ok():
                raise ApiError(403, "this server answers on the loopback address only")
            if path == "/favicon.ico":
                self._send(204, b"", "image/x-icon")
                return
            if not path.startswith("/api/"):
                if path not in STATIC_FILES:
                    raise ApiError(404, "not found")
                if method != "GET":
                    raise ApiError(405, f"the method {method} is not allowed here", headers={"Allow": "GET, HEAD"})
                if self._unread != 0:
                    raise ApiError(400, "a GET request takes no body")
                file, ctype = STATIC_FILES[path]
                self._send(200, file.read_bytes(), ctype)
                return
            if not self._origin_ok():
                raise ApiError(403, f"calls from another site are refused (Origin: {self.headers.get('Origin', '')[:100]})")
            self._check_token(query)
            parts = path.split("/")[2:]
            allowed = allowed_methods(parts)
            if not allowed:
                raise ApiError(404, "no such call")
            if method not in allowed:
                raise ApiError(405, f"the method {method} is not allowed here", headers={"Allow": ", ".join(sorted(allowed))})
            self._check_body_kind(method)
            self._api(method, parts, query)
        except ApiError as e:
            if method == "POST" or self._unread != 0:
                self.close_connection = True
            try:
                self._json(e.status, {"error": str(e), **e.extra}, e.headers)
                if self._unread != 0:
                    self._linger()
            except OSError:
                pass
        except OSError as e:  # the client went away (a broken pipe, a reset): nobody to answer
            if not isinstance(e, (BrokenPipeError, ConnectionResetError)):
                self._internal(e)
        except Exception as e:  # a fault of the server: say so, never hang the page
            self._internal(e)

    def _internal(self, e: BaseException) -> None:
        self.close_connection = True
        try:
            self._json(500, {"error": f"internal error: {e}"})
        except OSError:
            pass

    def _api(self, method: str, parts: list[str], query: dict[str, list[str]]) -> None:
        wb = self.wb
        route = (method, parts[0] if parts else "")
        if route == ("GET", "fields") and len(parts) == 1:
            self._json(200, wb.fields())
        elif route == ("GET", "examples") and len(parts) == 1:
            self._json(200, {"examples": list(wb.examples())})
        elif route == ("GET", "examples") and len(parts) == 2:
            ex = wb.examples().get(parts[1])
            if ex is None:
                raise ApiError(404, "no such example")
            text = ex.read_text(encoding="utf-8")
            self._json(200, {"name": parts[1], **wb.parse_model(text)})
        elif route == ("POST", "validate"):
            self._json(200, wb.validate(self._body().get("model")))
        elif route == ("POST", "model") and parts[1:] == ["parse"]:
            self._json(200, wb.parse_model(self._body().get("text")))
        elif route == ("POST", "model") and parts[1:] == ["toml"]:
            self._json(200, wb.model_toml(self._body().get("model")))
        elif route == ("POST", "deck") and parts[1:] == ["import"]:
            self._json(200, wb.import_deck(self._body().get("text")))
        elif route == ("POST", "deck") and parts[1:] == ["export"]:
            self._json(200, wb.export_deck(self._body().get("model")))
        elif route == ("POST", "runs") and len(parts) == 1:
            body = self._body()
            rec = wb.submit(body.get("model"), body.get("label"))
            self._json(202, rec.summary(wb.limits.run_seconds))
        elif route == ("POST", "studies") and len(parts) == 1:
            job = wb.submit_study(self._body())
            self._json(202, job.summary())
        elif route == ("GET", "studies") and len(parts) == 1:
            with wb.lock:
                jobs = list(wb.studies.values())
            self._json(200, {"studies": [j.summary(with_rows=False) for j in jobs]})
        elif route[1] == "studies" and len(parts) >= 2:
            job = wb.studies.get(parts[1])
            if job is None:
                raise ApiError(404, "no such study")
            if method == "GET" and len(parts) == 2:
                self._json(200, job.summary())
            elif method == "POST" and parts[2:] == ["cancel"]:
                self._body()
                studyjob.cancel(job)
                self._json(200, job.summary())
            elif method == "DELETE" and len(parts) == 2:
                studyjob.cancel(job)
                with wb.lock:
                    wb.studies.pop(job.id, None)
                shutil.rmtree(job.folder, ignore_errors=True)
                self._json(200, {"deleted": job.id})
            else:
                raise ApiError(404, "not found")
        elif route == ("GET", "runs") and len(parts) == 1:
            with wb.lock:
                runs = list(wb.runs.values())
            listed = []
            for r in runs:
                item = r.summary(wb.limits.run_seconds)
                item["files"] = wb.run_files(r) if r.status in ("done", "failed") else []
                listed.append(item)
            self._json(200, {"runs": listed})
        elif route[1] == "runs" and len(parts) >= 2:
            rec = wb.runs.get(parts[1])
            if rec is None:
                raise ApiError(404, "no such run")
            if method == "GET" and len(parts) == 2:
                out = rec.summary(wb.limits.run_seconds)
                out["results"] = rec.results
                out["files"] = wb.run_files(rec) if rec.status in ("done", "failed") else []
                self._json(200, out)
            elif method == "GET" and len(parts) == 4 and parts[2] == "files":
                name = urllib.parse.unquote(parts[3])
                if rec.status not in ("done", "failed") or name not in wb.run_files(rec):
                    raise ApiError(404, "no such file in this run")
                data = (rec.folder / name).read_bytes()
                ctype = "application/json" if name.endswith(".json") else (
                    "text/html; charset=utf-8" if name.endswith(".html") else "text/plain; charset=utf-8")
                self._send(200, data, ctype, {"Content-Disposition": f'attachment; filename="{name}"'})
            elif method == "DELETE" and len(parts) == 2:
                if rec.status in ("queued", "running"):
                    raise ApiError(409, "the run has not ended")
                with wb.lock:
                    wb.runs.pop(rec.id, None)
                shutil.rmtree(rec.folder, ignore_errors=True)
                self._json(200, {"deleted": rec.id})
            else:
                raise ApiError(404, "not found")
        else:
            raise ApiError(404, "not found")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    # The listen backlog: a burst of requests waits to be accepted (and then gets its
    # answer, a 429 when the queue is full) instead of finding the backlog full.
    request_queue_size = 128

    def __init__(self, workbench: Workbench, host: str, port: int):
        self.address_family = socket.AF_INET6 if ":" in host else socket.AF_INET
        super().__init__((host, port), Handler)
        self.workbench = workbench
        workbench.host = host
        workbench.port = self.server_address[1]
        shown = f"[{host}]" if ":" in host else host
        self.own_address = f"{shown}:{workbench.port}"

    @property
    def url(self) -> str:
        h = self.workbench.host
        shown = f"[{h}]" if ":" in h else h
        return f"http://{shown}:{self.workbench.port}/?token={self.workbench.token}"


def make_server(host: str = "127.0.0.1", port: int = 0, **kw: Any) -> Server:
    """A workbench server, bound and ready (``serve_forever`` starts it)."""
    return Server(Workbench(**kw), host, port)


def serve(a: argparse.Namespace) -> int:
    """Runs the server for the arguments of `python3 -m torvek serve` until Ctrl+C."""
    if a.time_limit <= 0 or a.max_request <= 0 or a.max_study_cases <= 0:
        print("torvek serve: --time-limit, --max-request and --max-study-cases must be positive", file=sys.stderr)
        return 2
    if a.host not in LOOPBACK:
        print(f"WARNING: listening on {a.host}: the workbench can be reached from other machines on that network. "
              "Anyone with the printed address (token included) can run analyses here.", file=sys.stderr)
    try:
        srv = make_server(a.host, a.port, workdir=Path(a.workdir) if a.workdir else None,
                          limits=Limits(max_body=a.max_request, run_seconds=a.time_limit,
                                                   max_study_cases=a.max_study_cases), torvek=a.torvek)
    except TorvekError as e:
        print(f"torvek serve: {e}", file=sys.stderr)
        return 1
    except OSError as e:
        print(f"torvek serve: cannot listen on {a.host}:{a.port}: {e}", file=sys.stderr)
        return 1
    print(f"torvek workbench: {srv.url}", flush=True)
    print("Open that address in a browser on this machine; Ctrl+C stops the server.", flush=True)
    try:
        srv.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        srv.server_close()
        srv.workbench.close()
    return 0
