# Sourced by the pxrun scripts: each runs its steps headless (manual clock), then under Xvfb in
# the SDL2 window with SDL's dummy audio driver.
#
#   require_tools NAME TOOL...: each TOOL must be on the PATH; see missing_tool.
#   missing_tool NAME TOOL: says "NAME: TOOL is missing" and skips the script (exit 77), or
#     fails it under CI=true, where every tool must be there.
#   limit_pxrun SECONDS: from here on pxrun runs under `timeout` (killed 10 s after that if it
#     will not end), so a run that never ends fails the script instead of hanging it; the
#     wrapper goes into $work.
#   have_xvfb: whether xvfb-run (and the xauth it needs) is there for the window runs.
#   xvfb_run COMMAND...: COMMAND on a display of its own (Xvfb, 1024 x 768 x 24). The X
#     authority file is made in $work, so xvfb-run has no folder of its own to remove at the
#     end and its exit status is always the command's.
#   for_each_mode NAME STEP: runs "STEP MODE DIR" for MODE headless and, when Xvfb is there,
#     window, each in a fresh folder DIR below $work (a missing Xvfb fails under CI=true).
#   run_pxrun NAME MODE DIR ARGS...: pxrun in that mode with the machine DIR/machine.
#   run_pxrun_without_sound NAME DIR ARGS...: pxrun in the SDL2 window under Xvfb with an
#     audio driver that cannot open a device (SDL's disk driver aimed at a missing folder);
#     fails unless pxrun says once that there is no sound device and where the wave output and
#     the CD audio go. Skipped (fails under CI=true) without Xvfb.
#   screen_pixel PNG X Y: the colour at (X, Y) of a screenshot as six hex digits (C0C0C0); a
#     negative X or Y counts from the right or bottom edge.
#   expect_grey_face WHAT PNG X Y: fails unless (X, Y) of the screenshot shows the light grey
#     (C0C0C0) of a dialog's face; WHAT names the dialog in the message.
#   screen_rgb PNG X Y: the colour at (X, Y) of a screenshot as decimal "R,G,B" (192,192,192).
#   logged_rect LOG KIND ID: the screen rectangle "left top right bottom" of the first event of
#     that kind with that control id in a pxrun log (JSON lines).

require_tools() {
  local name="$1" tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing_tool "$name" "$tool"
  done
}

missing_tool() {
  echo "$1: $2 is missing" >&2
  [ "${CI:-}" = true ] && exit 1
  exit 77
}

limit_pxrun() {
  local wrapper="$work/pxrun-limited"
  printf '#!/usr/bin/env bash\nexec timeout --kill-after=10 %q %q "$@"\n' "$1" "$pxrun" >"$wrapper"
  chmod +x "$wrapper"
  pxrun="$wrapper"
}

have_xvfb() {
  command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1
}

xvfb_run() {
  xvfb-run -a -f "$(mktemp "$work/xauthority.XXXXXX")" -s "-screen 0 1024x768x24" "$@"
}

run_pxrun() {
  local name="$1" mode="$2" dir="$3"
  shift 3
  if [ "$mode" = headless ]; then
    "$pxrun" --headless --machine "$dir/machine" "$@"
    return
  fi
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy \
    xvfb_run "$pxrun" --clock manual --machine "$dir/machine" "$@" \
    2>"$dir/stderr.txt" || {
      cat "$dir/stderr.txt" >&2
      exit 1
    }
  if grep -q "running headless" "$dir/stderr.txt"; then
    echo "$name: pxrun fell back to headless under Xvfb" >&2
    exit 1
  fi
}

run_pxrun_without_sound() {
  local name="$1" dir="$2"
  shift 2
  if ! have_xvfb; then
    [ "${CI:-}" = true ] && { echo "$name: xvfb-run is missing" >&2; exit 1; }
    return 0
  fi
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE=/nonexistent-folder/out.raw SDL_DISKAUDIOFILEIN=/nonexistent-folder/in.raw \
    xvfb_run "$pxrun" --clock manual --machine "$dir/machine" "$@" \
    2>"$dir/stderr.txt" || {
      cat "$dir/stderr.txt" >&2
      echo "$name: pxrun failed without a sound device" >&2
      exit 1
    }
  if [ "$(grep -c "no sound device" "$dir/stderr.txt")" != 1 ] || ! grep -q "the wave output .*; the CD audio " "$dir/stderr.txt"; then
    cat "$dir/stderr.txt" >&2
    echo "$name: pxrun did not say once that there is no sound device" >&2
    exit 1
  fi
}

for_each_mode() {
  local name="$1" step="$2" mode
  for mode in headless window; do
    if [ "$mode" = window ] && ! have_xvfb; then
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

screen_pixel() {
  local png="$1" x="$2" y="$3" size
  if [ "$x" -lt 0 ] || [ "$y" -lt 0 ]; then
    size="$(identify -format "%w %h" "$png")"
    if [ "$x" -lt 0 ]; then x=$(( ${size% *} + x )); fi
    if [ "$y" -lt 0 ]; then y=$(( ${size#* } + y )); fi
  fi
  convert "$png" -format "%[hex:p{$x,$y}]" info: | cut -c1-6
}

expect_grey_face() {
  local what="$1" face
  face="$(screen_pixel "$2" "$3" "$4")"
  [ "$face" = C0C0C0 ] || { echo "$what: the dialog's face is $face, not grey" >&2; exit 1; }
}

screen_rgb() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r+.5)],%[fx:int(255*p{$2,$3}.g+.5)],%[fx:int(255*p{$2,$3}.b+.5)]" info:
}

logged_rect() {
  python3 - "$1" "$2" "$3" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e.get("kind") == sys.argv[2] and e.get("id") == int(sys.argv[3]):
        print(e["left"], e["top"], e["right"], e["bottom"])
        break
PY
}
