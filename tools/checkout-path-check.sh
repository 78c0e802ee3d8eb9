#!/usr/bin/env bash
# Checks that the tree configures wherever it is checked out: the source root is reached through
# a link inside folders named as the tree's own test, fuzz, bench, support and database folders
# (/tmp/.../tests/fuzz/bench/testsupport/database/px4100), and CMake must configure it from
# there with every module's sources found.
#   tools/checkout-path-check.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

outer="$work/tests/fuzz/bench/testsupport/database"
mkdir -p "$outer"
ln -s "$root" "$outer/px4100"
if ! cmake -S "$outer/px4100" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >"$work/configure.txt" 2>&1; then
  cat "$work/configure.txt" >&2
  echo "checkout-path-check: the tree does not configure from $outer/px4100" >&2
  exit 1
fi
echo "checkout-path-check: the tree configures from $outer/px4100"
