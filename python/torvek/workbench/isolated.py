"""Work on a request's model in a process of its own, with a time limit.

Writing a model as TOML, and planning a study on it, is the package's own
Python code, and its time grows faster than the model's size: a model of
about 2 MB takes tens of seconds. A thread cannot be stopped, so that work
runs in a child process that is killed at the time limit, and the server
stays free to answer while it runs. The children are forked from one
small server process (multiprocessing's "forkserver") that has the model code
loaded already, so each costs a fork, not the package's start-up. (As with
any use of multiprocessing, a script that starts the server must guard its
main code with ``if __name__ == "__main__"``; ``python3 -m torvek serve`` does.)
"""
from __future__ import annotations

import multiprocessing
import multiprocessing.connection
import os
import sys
from pathlib import Path
from typing import Any

# The fork server is a new interpreter that imports these before it forks anything; it
# finds the package through PYTHONPATH (it does not take over sys.path), so the folder
# holding the package goes there, as a study's process gets it.
_PACKAGE_ROOT = str(Path(__file__).resolve().parents[2])
if _PACKAGE_ROOT not in os.environ.get("PYTHONPATH", "").split(os.pathsep):
    os.environ["PYTHONPATH"] = os.pathsep.join(p for p in (_PACKAGE_ROOT, os.environ.get("PYTHONPATH")) if p)
_CTX = multiprocessing.get_context("forkserver")
_CTX.set_forkserver_preload(["torvek.model", "torvek.workbench.studyjob"])


def warm_up() -> None:
    """Starts the fork server (an interpreter loading the model code: a second or two) ahead
    of the first request that needs it. It is started without the server's standard output
    and error: it may outlive the server by the moment it takes to notice that it has gone,
    and must not keep the terminal's (or a caller's) pipes open meanwhile."""
    from multiprocessing import forkserver

    sys.stdout.flush()
    sys.stderr.flush()
    saved = [os.dup(1), os.dup(2)]
    null = os.open(os.devnull, os.O_WRONLY)
    try:
        os.dup2(null, 1)
        os.dup2(null, 2)
        forkserver.ensure_running()
    finally:
        os.dup2(saved[0], 1)
        os.dup2(saved[1], 2)
        for fd in (*saved, null):
            os.close(fd)


class TimeLimit(Exception):
    """The work took longer than its time limit and was stopped."""


class Refused(Exception):
    """The work refused its input (a value TOML cannot hold, a study that cannot run)."""

    def __init__(self, message: str, status: int = 400):
        super().__init__(message)
        self.status = status


def model_toml(model: Any) -> str:
    """The model's TOML text, as ``Model.dumps`` writes it."""
    from ..model import Model

    return Model.from_dict(model).dumps()


def study_plan(model: Any, vary: Any, output: Any, max_cases: int) -> tuple[str, Any, list[str], list[list[Any]]]:
    """A study checked before it starts (``studyjob.plan``), with its model's TOML text."""
    from ..model import Model
    from . import studyjob

    try:
        Model.from_dict(model).dumps()
    except Exception as e:
        raise Refused(f"the model cannot be written as TOML: {e}") from None
    try:
        m, definition, names, values = studyjob.plan(model, vary, output, max_cases)
    except studyjob.StudyRequestError as e:
        raise Refused(str(e), e.status) from None
    return m.dumps(), definition, names, values


_WORK = {"model_toml": model_toml, "study_plan": study_plan}


def _child(conn: multiprocessing.connection.Connection, name: str, args: tuple[Any, ...]) -> None:
    try:
        result: tuple[Any, ...] = ("ok", _WORK[name](*args))
    except Refused as e:
        result = ("refused", str(e), e.status)
    except RecursionError:
        result = ("refused", "the model is nested too deeply", 400)
    except Exception as e:  # the model code's own message: a value TOML cannot store, a bad field
        result = ("refused", str(e), 400)
    conn.send(result)
    conn.close()


def call(name: str, *args: Any, timeout: float) -> Any:
    """Runs ``name(*args)`` (one of the functions above) in a child process and returns its
    result; raises TimeLimit past ``timeout`` seconds (the child is killed) and Refused
    with the child's message when the work refuses its input."""
    here, there = _CTX.Pipe(duplex=False)
    proc = _CTX.Process(target=_child, args=(there, name, args), daemon=True)
    try:
        proc.start()
    except RecursionError:  # the request's data are too deep to hand over
        here.close()
        raise Refused("the model is nested too deeply") from None
    finally:
        there.close()
    answered = False
    try:
        if not here.poll(timeout):
            raise TimeLimit(f"took longer than {timeout:g} s and was stopped")
        try:
            result = here.recv()
            answered = True
        except EOFError:
            proc.join(5)
            raise Refused(f"the model could not be written (its process ended with code {proc.exitcode})", 422) from None
    finally:
        here.close()
        if answered:
            proc.join(1)  # it ends as soon as it has answered
        if proc.is_alive():
            proc.kill()
        proc.join()
    if result[0] == "refused":
        raise Refused(result[1], result[2])
    return result[1]
