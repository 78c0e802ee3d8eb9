#!/usr/bin/env bash
# Builds the suite in Release into build/ and starts a program through pxrun:
#   ./run.sh [PROGRAM] [ARGS]
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
px_install_missing

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPX_BENCH=ON >/dev/null
cmake --build build -j "$(px_jobs)"
exec build/bin/pxrun "$@"
