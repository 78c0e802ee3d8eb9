# Sourced by the pxrun scripts that press keys on the X keyboard of an Xvfb display while
# pxrun runs in its SDL2 window on the real clock, and watch the window's title.
#
#   have_window_keys: whether xvfb-run, xwininfo and libXtst are there for that.
#   window_titles PID: the window's titles while PID runs, one a line, as often as they
#     change, each line written as it comes so that the file can be watched.
#   current_title: the window's title now.
#   press_swap_key: Ctrl+F4 pressed on the X keyboard, the pointer over the window (the
#     screen's middle).
#   gated_slices GATE COUNT SLICE_MS: script lines that run pxrun's machine time in slices: the
#     script waits at each screenshot into the pipe GATE until a reader takes it, then runs
#     SLICE_MS on the real clock.
#   run_until_title PID GATE LIMIT WANTED BEFORE: lets pxrun (PID) run slice by slice until the
#     title matches WANTED (grep pattern), for at most LIMIT seconds; then the remaining slices
#     go by at once. A key lost on the way (the title still matches BEFORE after 8 slices) is
#     pressed again.
#   window_key_script DIR MARKER WANTED BEFORE PXRUN ARGS...: the text of a script, to run
#     under xvfb-run (whose shell passes no exported functions on, so it carries its own), that
#     starts PXRUN ARGS... (stderr to DIR/stderr.txt), writes the window's titles to
#     DIR/titles.txt, waits for the file MARKER, presses the swap key and runs the gate
#     DIR/gate.png until the title matches WANTED (at most 120 s); its status is pxrun's.

have_window_keys() {
  command -v xvfb-run >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1 &&
    python3 -c 'import ctypes.util, sys; sys.exit(not ctypes.util.find_library("Xtst"))'
}

window_titles() {
  while kill -0 "$1" 2>/dev/null; do
    xwininfo -root -tree 2>/dev/null | grep -o '"pxrun[^"]*"' || true
    sleep 0.1
  done | awk '$0 != last { print; fflush(); last = $0 }'
}

current_title() {
  xwininfo -root -tree 2>/dev/null | grep -o '"pxrun[^"]*"' || true
}

press_swap_key() {
  python3 - <<'PY'
import ctypes
x11 = ctypes.CDLL("libX11.so.6"); xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
xtst.XTestFakeMotionEvent(display, -1, 512, 384, 0)
ctrl, f4 = x11.XKeysymToKeycode(display, 0xFFE3), x11.XKeysymToKeycode(display, 0xFFC1)
for key, down in ((ctrl, 1), (f4, 1), (f4, 0), (ctrl, 0)):
    xtst.XTestFakeKeyEvent(display, key, down, 0)
# Two round trips: the server has taken the key and handed it to pxrun's connection.
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XSync(display, 0)
x11.XSync(display, 0)
PY
}

gated_slices() {
  local i
  for ((i = 0; i < $2; i++)); do printf 'screenshot %s\nadvance %s\n' "$1" "$3"; done
}

run_until_title() {
  local pid=$1 gate=$2 limit=$((SECONDS + $3)) wanted=$4 before=$5 slices=0
  until current_title | grep -q "$wanted"; do
    [ "$SECONDS" -lt "$limit" ] && kill -0 "$pid" 2>/dev/null || break
    timeout 10 cat "$gate" >/dev/null || true
    slices=$((slices + 1))
    if [ $((slices % 8)) = 0 ] && current_title | grep -q "$before"; then
      echo "the title still matches '$before'; the key again" >&2
      press_swap_key
    fi
  done
  while kill -0 "$pid" 2>/dev/null; do timeout 10 cat "$gate" >/dev/null 2>&1 || true; done
}

window_key_script() {
  local dir="$1" marker="$2" wanted="$3" before="$4" command
  shift 4
  command="$(printf '%q ' "$@")"
  declare -f window_titles current_title press_swap_key run_until_title
  cat <<INNER
$command 2>"$dir/stderr.txt" &
pid=\$!
: >"$dir/titles.txt"
window_titles \$pid >"$dir/titles.txt" &
until [ -e "$marker" ] || ! kill -0 \$pid 2>/dev/null; do sleep 0.1; done
press_swap_key
run_until_title \$pid "$dir/gate.png" 120 '$wanted' '$before'
wait \$pid
INNER
}
