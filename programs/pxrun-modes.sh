# Sourced by the pxrun scripts: each runs its steps headless (manual clock), then under Xvfb in
# the SDL2 window with SDL's dummy audio driver.
#
#   for_each_mode NAME STEP: runs "STEP MODE DIR" for MODE headless and, when Xvfb is there,
#     window, each in a fresh folder DIR below $work (a missing Xvfb fails under CI=true).
#   run_pxrun NAME MODE DIR ARGS...: pxrun in that mode with the machine DIR/machine.

run_pxrun() {
  local name="$1" mode="$2" dir="$3"
  shift 3
  if [ "$mode" = headless ]; then
    "$pxrun" --headless --machine "$dir/machine" "$@"
    return
  fi
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1024x768x24" "$pxrun" --clock manual --machine "$dir/machine" "$@" \
    2>"$dir/stderr.txt" || {
      cat "$dir/stderr.txt" >&2
      exit 1
    }
  if grep -q "running headless" "$dir/stderr.txt"; then
    echo "$name: pxrun fell back to headless under Xvfb" >&2
    exit 1
  fi
}

for_each_mode() {
  local name="$1" step="$2" mode
  for mode in headless window; do
    if [ "$mode" = window ] && ! { command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1; }; then
      if [ "${CI:-}" = true ]; then
        echo "$name: xvfb-run is missing" >&2
        exit 1
      fi
      continue
    fi
    mkdir -p "$work/$mode"
    "$step" "$mode" "$work/$mode"
  done
}
