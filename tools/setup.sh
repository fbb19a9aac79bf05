#!/usr/bin/env bash
# Installs what the build and the tests need, when it is missing. Safe to run again.
set -euo pipefail
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v gfortran >/dev/null || need+=(gfortran)
[ -x /usr/bin/python3 ] || need+=(python3)  # the verification runner (standard library only)
/usr/bin/python3 -c "import pytest" 2>/dev/null || need+=(python3-pytest)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev libgmock-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
# The wall model: TOML and units.
command -v pkg-config >/dev/null || need+=(pkg-config)
[ -f /usr/include/toml++/toml.h ] || need+=(libtomlplusplus-dev)
[ -f /usr/include/udunits2.h ] || need+=(libudunits2-dev)
[ -f /usr/share/xml/udunits/udunits2.xml ] || need+=(libudunits2-data)
# The results outputs: JSON for the front end, and the checks of BASE.json and
# BASE.html (schema, headless browser, PDF pages).
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
/usr/bin/python3 -c 'import jsonschema' 2>/dev/null || need+=(python3-jsonschema)
/usr/bin/python3 -c 'import selenium' 2>/dev/null || need+=(python3-selenium)
[ -x /usr/bin/chromium ] || need+=(chromium)
[ -x /usr/bin/chromedriver ] || need+=(chromium-driver)
command -v pdfinfo >/dev/null || need+=(poppler-utils)
# The trace of a run that shows the command never reads back the engine's files.
command -v strace >/dev/null || need+=(strace)
# Argument parsing of the torvek subcommands.
[ -f /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
# The Python package's compiled module (pybind11, the Python headers).
[ -f /usr/include/pybind11/pybind11.h ] || need+=(pybind11-dev)
/usr/bin/python3 -c "import pybind11" 2>/dev/null || need+=(python3-pybind11)
[ -f "/usr/include/python3.$(/usr/bin/python3 -c 'import sys; print(sys.version_info[1])')/Python.h" ] || need+=(python3-dev)
# The Python package (python/torvek) and its tests; pip and setuptools install it from the repository.
for pm in numpy:python3-numpy pandas:python3-pandas matplotlib:python3-matplotlib scipy:python3-scipy \
          distributed:python3-distributed tomlkit:python3-tomlkit tomli_w:python3-tomli-w setuptools:python3-setuptools pip:python3-pip; do
  /usr/bin/python3 -c "import ${pm%%:*}" 2>/dev/null || need+=("${pm#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi
# A comma-decimal locale for the tests that check that no host locale changes
# what the engine reads or writes.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: generating the de_DE.UTF-8 locale"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  if ! command -v locale-gen >/dev/null; then
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq locales >/dev/null
  fi
  $SUDO sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
