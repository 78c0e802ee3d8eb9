#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building and testing the suite.
# Sourced by run.sh and test.sh; quiet when everything is already there.
set -euo pipefail

px_packages=(
  cmake ninja-build g++ ccache pkg-config lld
  libgtest-dev libgmock-dev libbenchmark-dev
  arj mscompress libmspack-dev unar
  libfreetype-dev zlib1g-dev fonts-liberation2 imagemagick netpbm
  libsdl2-dev xvfb xauth
  libfluidsynth-dev timgm6mb-soundfont python3-mido
  sox ffmpeg sndfile-programs
  libadplug-dev
  crudini python3 python3-pyte python3-numpy strace
  dos2unix
)

px_missing_packages() {
  local missing=()
  for p in "${px_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

px_install_missing() {
  local missing
  missing=$(px_missing_packages)
  [ -z "$missing" ] && return 0
  echo "Installing: $missing"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
}

# How many compilers a build runs at once: CMake's own CMAKE_BUILD_PARALLEL_LEVEL when it is
# set (a machine shared with other work), else one per core.
px_jobs() {
  if [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ]; then
    echo "$CMAKE_BUILD_PARALLEL_LEVEL"
  else
    nproc 2>/dev/null || echo 2
  fi
}

# Says so before a build when the disk holding FOLDER has less than GIGABYTES free: a linker
# that runs out of room mid-write dies of a bus error, which names no cause.
px_warn_low_disk() {
  local folder="$1" gigabytes="$2" free_kb
  mkdir -p "$folder"
  free_kb=$(df -Pk "$folder" | awk 'NR==2 {print $4}')
  if [ -n "$free_kb" ] && [ "$free_kb" -lt $((gigabytes * 1024 * 1024)) ]; then
    echo "Warning: $((free_kb / 1024)) MB free under $folder; the build needs about ${gigabytes} GB." >&2
  fi
}
