#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake --preset tests >/dev/null
cmake --build --preset tests -j "$(nproc)"
ctest --preset tests
