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
# The results outputs: JSON for the front end, and the checks of BASE.json and BASE.html.
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
/usr/bin/python3 -c 'import pytest' 2>/dev/null || need+=(python3-pytest)
/usr/bin/python3 -c 'import jsonschema' 2>/dev/null || need+=(python3-jsonschema)
/usr/bin/python3 -c 'import selenium' 2>/dev/null || need+=(python3-selenium)
# The python package and its workbench (python3 -m torvek serve).
/usr/bin/python3 -c 'import tomlkit' 2>/dev/null || need+=(python3-tomlkit)
/usr/bin/python3 -c 'import pandas' 2>/dev/null || need+=(python3-pandas)
[ -x /usr/bin/chromium ] || need+=(chromium)
[ -x /usr/bin/chromedriver ] || need+=(chromium-driver)
command -v pdfinfo >/dev/null || need+=(poppler-utils)
command -v pkg-config >/dev/null || need+=(pkg-config)
[ -f /usr/include/toml++/toml.h ] || need+=(libtomlplusplus-dev)
[ -f /usr/include/udunits2.h ] || need+=(libudunits2-dev)
[ -f /usr/share/xml/udunits/udunits2.xml ] || need+=(libudunits2-data)
[ -f /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
if [ ${#need[@]} -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi
