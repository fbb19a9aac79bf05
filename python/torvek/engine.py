"""Running the `torvek` executable, one isolated analysis at a time.

Every analysis runs as a separate `torvek` process in a working folder of its
own, with a time limit. A crash of the engine, a hang or a full disk is then
an error of that one analysis: the caller's process (and, in a study, the
Dask worker) carries on.

The executable is found, in this order, from the `torvek=` argument of the
functions that run it, the environment variable ``TORVEK_EXE``, the repository
build this package was installed from (``build/release/torvek``), and
``torvek`` on ``PATH``.
"""
from __future__ import annotations

import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path
from typing import Any

__all__ = [
    "TorvekError",
    "EngineNotFound",
    "ModelError",
    "InputError",
    "AnalysisTimeout",
    "EngineCrash",
    "EngineError",
    "find_torvek",
    "EngineRun",
    "run_engine",
    "run_batch",
    "kill_engine_processes",
    "DEFAULT_TIMEOUT",
]

#: Seconds an analysis may take before it is stopped (a typical wall takes
#: a few milliseconds; a hang is the only thing this catches).
DEFAULT_TIMEOUT = 300.0

# Where the package sits in a checkout: python/torvek/engine.py; the build is
# build/release/torvek under the repository's top folder.
_REPO_BUILDS = ("build/release/torvek", "build/asan/torvek")


class TorvekError(Exception):
    """Base of every error the package raises for an analysis."""

    #: Short name of the failure, as written in the ``outcome`` of a study row.
    kind = "error"


class EngineNotFound(TorvekError):
    kind = "engine not found"


class ModelError(TorvekError):
    """The model has errors (each message names the file, line and field); no deck was written."""

    kind = "model error"

    def __init__(self, message: str, errors: list[str]):
        super().__init__(message)
        self.errors = errors


class InputError(TorvekError):
    """The engine stopped on the input deck; ``messages`` are its ERROR lines."""

    kind = "input error"

    def __init__(self, message: str, messages: list[str]):
        super().__init__(message)
        self.messages = messages


class AnalysisTimeout(TorvekError):
    kind = "timeout"


class EngineCrash(TorvekError):
    """The engine process died on a signal."""

    kind = "crashed"


class EngineError(TorvekError):
    """The engine ran but left no readable results (BASE.json)."""

    kind = "engine error"


def find_torvek(torvek: str | os.PathLike[str] | None = None) -> Path:
    """Returns the path of the `torvek` executable (see the module's text for the order)."""
    candidates: list[Path] = []
    if torvek:
        candidates.append(Path(torvek))
    elif os.environ.get("TORVEK_EXE"):
        candidates.append(Path(os.environ["TORVEK_EXE"]))
    else:
        here = Path(__file__).resolve()
        for up in here.parents[1:4]:
            for rel in _REPO_BUILDS:
                candidates.append(up / rel)
        on_path = shutil.which("torvek")
        if on_path:
            candidates.append(Path(on_path))
    for c in candidates:
        if c.is_file() and os.access(c, os.X_OK):
            return c.resolve()
    tried = ", ".join(str(c) for c in candidates) or "nothing"
    raise EngineNotFound(
        "cannot find the torvek executable (tried " + tried + "); build it with `make release` "
        "or set TORVEK_EXE to its path"
    )


@dataclass
class EngineRun:
    """What one run of the executable left: its folder, exit status, output and BASE.json."""

    workdir: Path
    base: str
    returncode: int
    stdout: str
    stderr: str
    results: dict[str, Any] = field(default_factory=dict)

    def file(self, ext: str) -> Path:
        return self.workdir / f"{self.base}.{ext}"


# The engine processes and temporary folders of this process that are live
# now, so that a study that fails can end and remove them at once.
_live_lock = threading.Lock()
_live_procs: set[subprocess.Popen[str]] = set()
_live_folders: set[Path] = set()


def _start(cmd: list[str], cwd: Path) -> subprocess.Popen[str]:
    # A session of its own, so a hang is ended with everything it started.
    proc = subprocess.Popen(
        cmd,
        cwd=cwd,
        stdin=subprocess.DEVNULL,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
        errors="replace",
        start_new_session=True,
    )
    with _live_lock:
        _live_procs.add(proc)
    return proc


def _finished(proc: subprocess.Popen[str]) -> None:
    with _live_lock:
        _live_procs.discard(proc)


def kill_engine_processes() -> None:
    """Ends every engine process this process started and still runs, and removes its temporary folders."""
    with _live_lock:
        procs, folders = list(_live_procs), list(_live_folders)
    for proc in procs:
        _kill_group(proc)
    for folder in folders:
        shutil.rmtree(folder, ignore_errors=True)


def _kill_group(proc: subprocess.Popen[str]) -> None:
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def run_engine(
    input_file: Path,
    workdir: Path,
    *,
    timeout: float | None = DEFAULT_TIMEOUT,
    torvek: str | os.PathLike[str] | None = None,
    html: bool = False,
    robust: bool = False,
) -> EngineRun:
    """Runs `torvek` on a model (``.toml``) or deck already placed in ``workdir``.

    ``robust=True`` runs it with the robust iteration (``--robust-iteration``).

    Raises ModelError (the model has errors), AnalysisTimeout, EngineCrash or
    EngineError; otherwise returns the run with BASE.json read in.
    """
    exe = find_torvek(torvek)
    input_file = Path(input_file)
    base = input_file.stem
    workdir = Path(workdir)
    is_model = input_file.suffix.lower() == ".toml"
    if is_model:
        # The model command writes BASE.dat into the folder and runs it.
        cmd = [str(exe), "run", str(input_file), "-o", str(workdir)]
        if not html:
            cmd.insert(2, "--no-html")
    else:
        cmd = [str(exe), "-o", str(workdir), str(input_file)]
        if not html:
            cmd.insert(1, "--no-html")
    if robust:
        cmd.insert(-1, "--robust-iteration")
    proc = _start(cmd, workdir)
    try:
        out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        _kill_group(proc)
        proc.communicate()
        raise AnalysisTimeout(f"the analysis of {input_file.name} took longer than {timeout:g} s and was stopped")
    except BaseException:
        _kill_group(proc)
        proc.communicate()
        raise
    finally:
        _finished(proc)
    rc = proc.returncode
    if rc < 0:
        try:
            name = signal.Signals(-rc).name
        except ValueError:
            name = f"signal {-rc}"
        raise EngineCrash(f"the engine died on {name} while analysing {input_file.name}")
    if is_model and rc == 3 and re.search(r"errors? in the model", err):
        errors = [ln for ln in err.splitlines() if ln.strip() and not ln.startswith("torvek: ")]
        summary = [ln for ln in err.splitlines() if ln.startswith("torvek: ")]
        msg = "\n".join(errors) or err.strip() or "the model could not be read"
        if summary:
            msg += "\n" + "\n".join(summary)
        raise ModelError(msg, errors)
    json_path = workdir / f"{base}.json"
    if not json_path.is_file():
        detail = err.strip() or out.strip().splitlines()[-1:] or ["no output"]
        if isinstance(detail, list):
            detail = detail[0] if detail else ""
        raise EngineError(f"torvek exited with {rc} and wrote no results for {input_file.name}: {detail}")
    try:
        results = json.loads(json_path.read_text(encoding="utf-8"))
    except (OSError, ValueError) as e:
        raise EngineError(f"cannot read {json_path}: {e}") from e
    return EngineRun(workdir=workdir, base=base, returncode=rc, stdout=out, stderr=err, results=results)


def run_batch(
    models: list[Path],
    *,
    timeout: float | None = DEFAULT_TIMEOUT,
    torvek: str | os.PathLike[str] | None = None,
    robust: bool = False,
) -> dict[Path, dict[str, Any]]:
    """Runs several models, each already in a folder of its own, through one `torvek` process.

    Returns the results (BASE.json) of every model the engine reported on
    (its ``torvek-result`` line) and left results for; a model missing from
    the answer is to be run alone to learn why. A crash or a hang of the
    process (stopped after ``timeout`` seconds for the whole batch) loses only
    the models it had not finished.
    """
    exe = find_torvek(torvek)
    models = [Path(m) for m in models]
    if not models:
        return {}
    cmd = [str(exe), "run", "--no-html", *(["--robust-iteration"] if robust else []), *(str(m) for m in models)]
    proc = _start(cmd, models[0].parent)
    try:
        out, _ = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        _kill_group(proc)
        out, _ = proc.communicate()
    except BaseException:
        _kill_group(proc)
        proc.communicate()
        raise
    finally:
        _finished(proc)
    by_name = {str(m): m for m in models}
    done: dict[Path, dict[str, Any]] = {}
    for line in (out or "").splitlines():
        parts = line.split("\t")
        if len(parts) != 3 or parts[0] != "torvek-result" or parts[1] not in by_name:
            continue
        m = by_name[parts[1]]
        try:
            done[m] = json.loads((m.parent / f"{m.stem}.json").read_text(encoding="utf-8"))
        except (OSError, ValueError):
            pass
    return done


def scratch_root() -> str | None:
    """Where temporary analysis folders go.

    The folder named by TMPDIR when the caller set one; otherwise, on Linux,
    the memory-backed /dev/shm: the files of an analysis live for a few
    milliseconds, and on a disk file system many analyses at once wait on its
    journal (a study on 8 cores ran at half the rate of eight single runs).
    None means the system's default temporary folder.
    """
    if os.environ.get("TMPDIR"):
        return None
    shm = "/dev/shm"
    if os.path.isdir(shm) and os.access(shm, os.W_OK | os.X_OK):
        return shm
    return None


# A temporary folder's name carries the process that made it: "<prefix>p<pid>-...".
_OWNED = re.compile(r"^torvek-(?:[a-z]+\d*-)?p(\d+)-")
#: A folder this old whose process is gone was left by a process that was killed.
ABANDONED_AFTER_SECONDS = 600.0
_swept: set[str] = set()


def _process_alive(pid: int) -> bool:
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except OSError:
        return True  # alive, under another user
    return True


def sweep_abandoned(root: str | os.PathLike[str]) -> list[Path]:
    """Removes the temporary analysis folders that killed processes left in `root`.

    A study's worker killed mid-chunk (by the cluster, the system's memory
    guard or a user) cannot remove its folder, and in /dev/shm that folder
    holds memory until the machine restarts. A folder goes when it is this
    user's, older than ABANDONED_AFTER_SECONDS and its process is gone (the
    age keeps clear of a process that another container runs under the same
    number). Returns the folders removed.
    """
    removed: list[Path] = []
    now = time.time()
    try:
        entries = list(os.scandir(root))
    except OSError:
        return removed
    for entry in entries:
        m = _OWNED.match(entry.name)
        if m is None:
            continue
        try:
            st = entry.stat(follow_symlinks=False)
            if not entry.is_dir(follow_symlinks=False) or st.st_uid != os.getuid():
                continue
            if now - st.st_mtime < ABANDONED_AFTER_SECONDS or _process_alive(int(m.group(1))):
                continue
        except OSError:
            continue
        shutil.rmtree(entry.path, ignore_errors=True)
        removed.append(Path(entry.path))
    return removed


class WorkFolder:
    """A working folder: the caller's (kept) or a temporary one (removed on exit)."""

    def __init__(self, workdir: str | os.PathLike[str] | None, prefix: str = "torvek-"):
        self._given = workdir is not None
        if workdir is None:
            root = scratch_root() or tempfile.gettempdir()
            # The first temporary folder of a process clears what killed ones left.
            if root not in _swept:
                _swept.add(root)
                sweep_abandoned(root)
            self.path = Path(tempfile.mkdtemp(prefix=f"{prefix}p{os.getpid()}-", dir=root))
            with _live_lock:
                _live_folders.add(self.path)
        else:
            self.path = Path(workdir).resolve()
            self.path.mkdir(parents=True, exist_ok=True)

    def __enter__(self) -> Path:
        return self.path

    def __exit__(self, *exc: object) -> None:
        if not self._given:
            shutil.rmtree(self.path, ignore_errors=True)
            with _live_lock:
                _live_folders.discard(self.path)
