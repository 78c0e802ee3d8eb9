#!/usr/bin/env bash
# What the SDL2 window shows, grabbed from the X server (Xvfb) while a script plays a sox-made
# tone on the recorder on the real clock: the panel's seconds digit moves from grab to grab,
# and once playback has ended and the recorder is idle, the window shows the same pixels as
# the script's own screenshot of the screen (a window that draws only what changed has missed
# nothing).
#   programs/window-present.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools window-present sox convert import xwininfo md5sum
have_xvfb || missing_tool window-present xvfb-run
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
limit_pxrun 120

# Play sits at (552, 428) on the screen; the seconds' units digit at (392, 326)-(406, 352).
mkdir -p "$work/machine/C/SND" "$work/grabs"
sox -n -r 22050 -c 1 -b 16 "$work/machine/C/SND/TEST.WAV" synth 5 sine 440
cat >"$work/play.txt" <<SCRIPT
start WAVEDECK C:\\SND\\TEST.WAV
wait idle
click 552 428
advance 7000
screenshot $work/ended.png
advance 3000
quit
SCRIPT

# Runs pxrun in the window and grabs the window every 0.3 s until pxrun ends.
cat >"$work/grab.sh" <<'GRAB'
#!/usr/bin/env bash
pxrun="$1" work="$2"
SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$pxrun" --clock real --machine "$work/machine" --script "$work/play.txt" 2>"$work/stderr.txt" &
pid=$!
n=0
while kill -0 "$pid" 2>/dev/null; do
  id="$(xwininfo -root -tree 2>/dev/null | awk '/"pxrun/ {print $1; exit}')"
  # A grab of a window that goes away under it can wait for ever: each grab gets 5 s, and only
  # a finished grab joins the others.
  if [ -n "$id" ] && timeout 5 import -window "$id" "$work/grab.png" 2>/dev/null; then
    mv "$work/grab.png" "$work/grabs/$(printf %04d "$n").png"
    n=$((n + 1))
  else
    rm -f "$work/grab.png"
  fi
  sleep 0.3
done
wait "$pid"
GRAB
xvfb_run bash "$work/grab.sh" "$pxrun" "$work" || {
  cat "$work/stderr.txt" >&2
  echo "window-present: pxrun failed" >&2
  exit 1
}

digits="$(for f in "$work"/grabs/*.png; do
  convert "$f" -crop 14x26+392+326 +repage rgb:- | md5sum
done | sort -u | wc -l)"
echo "window-present: the seconds digit showed $digits different pictures while playing"
[ "$digits" -ge 3 ] || { echo "window-present: the window did not follow the playing LED" >&2; exit 1; }

last="$(ls "$work"/grabs/*.png | tail -n 1)"
size="$(convert "$last" -format %wx%h info:)"
[ "$size" = 640x480 ] || { echo "window-present: the window is $size, not 640x480" >&2; exit 1; }
differ="$(compare -metric AE "$last" "$work/ended.png" null: 2>&1 || true)"
[ "$differ" = 0 ] || { echo "window-present: the idle window differs from the screen in $differ pixels" >&2; exit 1; }
echo "window-present: the idle window shows the screen as it is"
