#!/usr/bin/env bash
# Builds everything in Debug with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-test/ and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
px_install_missing

px_warn_low_disk build-test 4

# A warning fails the build, so none comes back.
cmake -S . -B build-test -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DPX_SANITIZE=ON -DPX_WERROR=ON >/dev/null
cmake --build build-test -j "$(px_jobs)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Tests at once: CTest's own CTEST_PARALLEL_LEVEL, else as many as the build's jobs.
ctest --test-dir build-test --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(px_jobs)}" "$@"
