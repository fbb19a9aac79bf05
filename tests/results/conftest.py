"""Runs torvek on every example once per session and hands the outputs to the tests.

TORVEK_CLI names the torvek executable (set by ctest); TORVEK_ARTEFACTS the
folder for artefacts such as screenshots (default: build/artefacts).
"""
import json
import os
import pathlib
import subprocess
import sys

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "tests"))  # the shared browser helper
EXAMPLES = sorted(p.stem for p in (SOURCE / "examples").glob("*.dat"))


def torvek_cli():
    cli = os.environ.get("TORVEK_CLI", str(SOURCE / "build" / "release" / "torvek"))
    if not os.access(cli, os.X_OK):
        pytest.exit(f"torvek executable not found at {cli} (set TORVEK_CLI)", returncode=2)
    return cli


@pytest.fixture(scope="session")
def artefacts():
    d = pathlib.Path(os.environ.get("TORVEK_ARTEFACTS", SOURCE / "build" / "artefacts"))
    d.mkdir(parents=True, exist_ok=True)
    return d


@pytest.fixture(scope="session")
def runs(tmp_path_factory):
    """name -> folder holding that example's outputs (run with --csv)."""
    cli = torvek_cli()
    out = {}
    for name in EXAMPLES:
        d = tmp_path_factory.mktemp(name)
        proc = subprocess.run([cli, "--csv", "-o", str(d), str(SOURCE / "examples" / f"{name}.dat")],
                              capture_output=True, text=True, timeout=300)
        # Exit 1 (a problem did not close) and 3 (an input stop) are honest
        # outcomes of some examples; the outputs exist either way.
        assert proc.returncode in (0, 1, 3), proc.stderr
        out[name] = d
    return out


@pytest.fixture(scope="session")
def results(runs):
    return {name: json.loads((d / f"{name}.json").read_text(encoding="utf-8")) for name, d in runs.items()}
