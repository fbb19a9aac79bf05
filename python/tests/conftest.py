"""Fixtures of the package's tests: the torvek executable, the examples, a Dask cluster of 2 workers."""
from __future__ import annotations

import logging
import os
import stat
import sys
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "python"))

EXAMPLES = REPO / "examples"
MODELS = EXAMPLES / "models"


def _exe() -> Path:
    exe = os.environ.get("TORVEK_EXE") or os.environ.get("TORVEK_CLI")
    if exe:
        return Path(exe).resolve()
    return REPO / "build" / "release" / "torvek"


@pytest.fixture(scope="session")
def torvek_exe() -> Path:
    exe = _exe()
    if not exe.is_file():
        pytest.fail(f"no torvek executable at {exe}; build it or set TORVEK_EXE")
    os.environ["TORVEK_EXE"] = str(exe)  # the package and the Dask workers find it from here
    return exe


@pytest.fixture(scope="session")
def client(torvek_exe):
    """A local Dask cluster of 2 worker processes, shared by the study tests."""
    from distributed import Client, LocalCluster

    cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0",
                           silence_logs=logging.ERROR)
    c = Client(cluster)
    yield c
    c.close()
    cluster.close()


def fake_engine(folder: Path, body: str) -> Path:
    """A stand-in for the torvek executable (a shell script), for crashes and hangs."""
    p = folder / "fake-torvek"
    # Without the sanitizer build's preloads: the shell is no engine, and a sanitizer in it
    # would turn its own crash into a slow report.
    p.write_text("#!/usr/bin/env -S -u LD_PRELOAD -u ASAN_OPTIONS /bin/sh\n" + body + "\n")
    p.chmod(p.stat().st_mode | stat.S_IXUSR)
    return p
