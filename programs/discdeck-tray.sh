#!/usr/bin/env bash
# The CD tray in the SDL2 window: the player's Eject opens the tray, the window's title then
# says that Ctrl+F4 closes it, and Ctrl+F4 pressed on the X keyboard (XTest, under Xvfb, the
# real clock) puts the disc back; the player finds it and Play plays track 1 into --cd-out
# (python3 finds two seconds of track 1's sox noise whole in the output, from where the
# player's probe of the disc left off).
#   programs/discdeck-tray.sh PXRUN
set -euo pipefail
pxrun="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/pxrun-modes.sh"
. "$here/window-keys.sh"
require_tools discdeck-tray sox python3
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
if ! have_window_keys; then
  missing_tool discdeck-tray "xvfb-run, xwininfo or libXtst"
fi

dir="$work/tray"
mkdir -p "$dir/discs" "$dir/machine"
sox -R -r 44100 -c 2 -n -b 16 "$dir/discs/T1.WAV" synth $((588 * 75 * 4))s whitenoise vol 0.3
sox -R -r 44100 -c 2 -n -b 16 "$dir/discs/T2.WAV" synth $((588 * 75 * 3))s pinknoise vol 0.3
cat >"$dir/discs/TRAY.CUE" <<CUE
FILE "T1.WAV" WAVE
  TRACK 01 AUDIO
    INDEX 01 00:00:00
FILE "T2.WAV" WAVE
  TRACK 02 AUDIO
    INDEX 01 00:00:00
CUE
mkfifo "$dir/gate.png"
# Eject (240), then wait at the gate while the key is pressed; once the disc is back, Play (246).
{
  printf 'start DISCDECK\nwait idle\nadvance 500\ncommand zvCDPlayer 240\nadvance 3000\nscreenshot %s\n' "$dir/open.png"
  gated_slices "$dir/gate.png" 40 250
  printf 'advance 3000\ncommand zvCDPlayer 246\nadvance 2500\ncommand zvCDPlayer 247\n'
} >"$dir/script.txt"
window_key_script "$dir" "$dir/open.png" '^"pxrun"$' 'CD tray open' \
  "$pxrun" --clock real --machine "$dir/machine" --cd "$dir/discs/TRAY.CUE" --cd-out "$dir/cd.wav" \
  --log "$dir/log.json" --script "$dir/script.txt" >"$dir/keys.sh"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy \
  timeout 300 bash -c '. "$1/pxrun-modes.sh"; work="$2"; xvfb_run bash "$3"' _ "$here" "$work" "$dir/keys.sh" || {
  cat "$dir/stderr.txt" >&2
  echo "discdeck-tray: pxrun failed" >&2
  exit 1
}
grep -q '"pxrun - CD tray open (Ctrl+F4: close it)"' "$dir/titles.txt" || {
  echo "discdeck-tray: the title never said the tray was open: $(cat "$dir/titles.txt")" >&2
  exit 1
}
grep -q -x -F '"pxrun"' <<<"$(grep -A1000 -F '"pxrun - CD tray open (Ctrl+F4: close it)"' "$dir/titles.txt")" || {
  echo "discdeck-tray: the title did not follow the closed tray: $(cat "$dir/titles.txt")" >&2
  exit 1
}
# The play before the eject lasts well under two seconds: only a play after the tray closed
# holds two seconds of track 1 whole.
python3 - "$dir/discs/T1.WAV" "$dir/cd.wav" <<'PY'
import sys, wave
# The player's muted probe of an inserted disc plays frames 10 to 15; Play goes on from there.
track = wave.open(sys.argv[1]).readframes(15 * 588 + 88200)[15 * 2352:]
with wave.open(sys.argv[2]) as out:
    played = out.readframes(out.getnframes())
if played.find(track) < 0:
    sys.exit(f"discdeck-tray: the output ({len(played)} bytes) does not hold two seconds of track 1")
PY
echo "discdeck-tray: Ctrl+F4 closed the tray with the disc, the title said so, Play played track 1"
