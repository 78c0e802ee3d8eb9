#!/usr/bin/env bash
# Builds what running needs (pxrun and the programs, Release, no tests, no benchmarks) into
# build/ and starts a program through pxrun:
#   ./run.sh [PROGRAM] [ARGS]
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
px_install_missing

echo "run.sh: building pxrun and the programs (Release) into build/; the machine is ${PX_MACHINE:-$PWD/machine} (drive C: is its C/ folder)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPX_TESTS=OFF -DPX_BENCH=OFF >/dev/null
cmake --build build -j "$(px_jobs)" --target px_run
exec build/bin/pxrun "$@"
