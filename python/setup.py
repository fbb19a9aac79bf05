"""Builds torvek._engine, the package's compiled module, when pip installs the package.

The module is the engine's C++ API bound with pybind11; the engine's sources
and its one build description (CMakeLists.txt) are in the repository this
folder belongs to, or in the folder named by TORVEK_SOURCE_DIR. The target
is built with CMake: in the repository's optimised build (build/release)
when it has been configured, else in build/python-module, so that a second
install compiles nothing again. Offline, with Debian's packages alone:

    pip install --no-build-isolation ./python
"""
from __future__ import annotations

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent


def _source_dir() -> Path:
    given = os.environ.get("TORVEK_SOURCE_DIR")
    root = Path(given).resolve() if given else HERE.parent
    if not (root / "CMakeLists.txt").is_file() or not (root / "python" / "ext" / "engine_module.cpp").is_file():
        raise SystemExit(
            f"torvek: the engine's sources are not at {root}; install from the repository "
            "(pip install ./python) or set TORVEK_SOURCE_DIR to the repository's folder"
        )
    return root


class CMakeBuild(build_ext):
    def build_extension(self, ext: Extension) -> None:
        root = _source_dir()
        release = root / "build" / "release"
        if (release / "CMakeCache.txt").is_file():
            build = release
        else:
            build = root / "build" / "python-module"
            subprocess.run(
                ["cmake", "-S", str(root), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release", "-DTORVEK_TESTS=OFF",
                 "-DTORVEK_BENCH=OFF", f"-DPython3_EXECUTABLE={sys.executable}"]
                + (["-G", "Ninja"] if shutil.which("ninja") else []),
                check=True,
            )
        jobs = os.environ.get("TORVEK_BUILD_JOBS", str(min(3, os.cpu_count() or 1)))
        subprocess.run(["cmake", "--build", str(build), "--target", "torvek_python_engine", "-j", jobs], check=True)
        built = build / "python" / "torvek" / Path(self.get_ext_filename(ext.name)).name
        if not built.is_file():
            raise SystemExit(f"torvek: the build made no {built}")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(ext_modules=[Extension("torvek._engine", sources=[])], cmdclass={"build_ext": CMakeBuild})
