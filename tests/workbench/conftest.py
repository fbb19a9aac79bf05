"""Fixtures of the workbench tests: a server of the python package on a free
loopback port with a working folder of the test's own, and headless Chromium."""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "python"))
sys.path.insert(0, str(REPO / "tests"))  # the shared browser helper

from torvek.workbench.server import Limits, make_server  # noqa: E402

EXAMPLES = REPO / "examples" / "models"


def torvek_exe() -> str:
    exe = os.environ.get("TORVEK_CLI") or shutil.which("torvek")
    for cand in (exe, REPO / "build" / "release" / "torvek", REPO / "build" / "asan" / "torvek"):
        if cand and Path(cand).is_file():
            return str(cand)
    pytest.skip("no torvek executable (set TORVEK_CLI)")


class Running:
    def __init__(self, limits=None):
        self.folder = tempfile.TemporaryDirectory(prefix="torvek-wb-test-")
        self.server = make_server("127.0.0.1", 0, workdir=Path(self.folder.name), torvek=torvek_exe(),
                                  limits=limits or Limits())
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.wb = self.server.workbench
        self.base = f"http://127.0.0.1:{self.wb.port}"
        self.url = self.server.url

    def close(self):
        self.wb.close()  # a study still running is stopped with its workers
        self.server.shutdown()
        self.server.server_close()
        self.folder.cleanup()


@pytest.fixture(scope="module")
def server():
    s = Running()
    yield s
    s.close()


@pytest.fixture(scope="module")
def browser():
    from chromium import headless_chromium

    with headless_chromium(1366, 900) as driver:
        driver.set_script_timeout(30)
        yield driver


def cli_results(model: Path, out: Path) -> dict:
    """The CLI's run of a model: `torvek run MODEL -o OUT`, its BASE.json."""
    import json

    out.mkdir(parents=True, exist_ok=True)
    subprocess.run([torvek_exe(), "run", str(model), "-o", str(out)], check=True, capture_output=True)
    return json.loads((out / f"{model.stem}.json").read_text())
