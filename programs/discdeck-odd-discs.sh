#!/usr/bin/env bash
# The CD player on two discs made as the README says (one BIN a track, sox for the sound): a
# disc whose tracks 1 and 2 are data (MODE1/2352 sectors written by python3) before two audio
# tracks, and a disc whose middle track lasts 10 frames. Play and Intro on the first, Intro
# and Shuffle on the second, each into --cd-out with the event log. python3 then finds every
# stretch of sound in its track's BIN: Play and Intro start with track 3 and reach track 4, no
# byte of the data tracks is heard; Intro and Shuffle play all three tracks of the second disc,
# the ones after the short track too; no run shows a device error box. Headless, then the same
# under Xvfb in the SDL2 window.
#   programs/discdeck-odd-discs.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools discdeck-odd-discs sox python3
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

# sox's raw CD audio of SAMPLES stereo samples of NOISE into FILE, as the README's recipe.
cd_track() {
  sox -R -r 44100 -c 2 -n -t raw -r 44100 -e signed-integer -b 16 -c 2 -L "$3" synth "$1"s "$2" vol 0.4
}

cue_entry() {
  printf 'FILE "%s" BINARY\n  TRACK %02d %s\n    INDEX 01 00:00:00\n' "$1" "$2" "$3"
}

make_discs() {
  local d="$1/discs"
  mkdir -p "$d"
  python3 - "$d" <<'PY'
import random, sys
random.seed(56)
for name, seconds in (("D1.BIN", 3), ("D2.BIN", 2)):
    with open(f"{sys.argv[1]}/{name}", "wb") as f:
        f.write(random.randbytes(2352 * 75 * seconds))
PY
  cd_track $((588 * 75 * 4)) whitenoise "$d/A3.BIN"
  cd_track $((588 * 75 * 3)) pinknoise "$d/A4.BIN"
  { cue_entry D1.BIN 1 MODE1/2352; cue_entry D2.BIN 2 MODE1/2352
    cue_entry A3.BIN 3 AUDIO; cue_entry A4.BIN 4 AUDIO; } >"$d/DATAFIRST.CUE"

  cd_track $((588 * 75 * 3)) whitenoise "$d/S1.BIN"
  cd_track $((588 * 10)) pinknoise "$d/S2.BIN"
  cd_track $((588 * 75 * 3)) brownnoise "$d/S3.BIN"
  { cue_entry S1.BIN 1 AUDIO; cue_entry S2.BIN 2 AUDIO; cue_entry S3.BIN 3 AUDIO; } >"$d/SHORT.CUE"
}

# A run: start the player on the disc, one command, time for the whole order, quit.
write_script() {
  printf 'start DISCDECK\nwait idle\ncommand zvCDPlayer %s\nadvance %s\nquit\n' "$2" "$3" >"$1"
}

check_runs() {
  local mode="$1" dir="$2"
  python3 - "$dir" "$mode" <<'PY'
import json, os, re, sys, wave
folder, mode = sys.argv[1], sys.argv[2]
discs = f"{folder}/discs"

def fail(why):
    sys.exit(f"discdeck-odd-discs ({mode}): {why}")

def tracks_heard(run, bins):
    """The tracks (by BIN name) whose sound the run's output holds, in the order first heard;
    every stretch of sound must come from one of them."""
    if not os.path.exists(f"{folder}/{run}.wav"):
        return []   # the drive never played
    out = wave.open(f"{folder}/{run}.wav")
    played = out.readframes(out.getnframes())
    sources = {name: open(f"{discs}/{name}", "rb").read() for name in bins}
    heard, pos = [], 0
    while pos + 2352 <= len(played):
        if played[pos:pos + 4] == bytes(4):
            pos += 4
            continue
        piece = played[pos:pos + 588]
        owner = next((n for n, b in sources.items() if b.find(piece) >= 0), None)
        if owner is None:
            fail(f"the {run} sound at byte {pos} is in no audio track")
        if not heard or heard[-1] != owner:
            heard.append(owner)
        pos += 588
    return heard

def no_device_box(run):
    """No box of the player's error codes (9003.1.1 and the like) was drawn."""
    with open(f"{folder}/{run}.log") as log:
        for line in log:
            entry = json.loads(line)
            text = entry.get("text", "") if entry.get("kind") == "text" else ""
            if re.search(r"\(90\d\d\.\d+\.\d+\)", text):
                fail(f"the {run} run showed the box {text!r}")

data = [open(f"{discs}/{name}", "rb").read() for name in ("D1.BIN", "D2.BIN")]
for run in ("play", "intro"):
    no_device_box(run)
    heard = tracks_heard(run, ["A3.BIN", "A4.BIN"])
    if heard[:2] != ["A3.BIN", "A4.BIN"]:
        fail(f"{run} on the data-first disc played {heard}, not track 3 then track 4")
    played = open(f"{folder}/{run}.wav", "rb").read()   # heard, so the file is there
    for sectors in data:
        if any(played.find(sectors[i:i + 64]) >= 0 for i in range(0, len(sectors), 2352 * 15)):
            fail(f"{run} output holds data-track bytes")
for run in ("short-intro", "short-shuffle"):
    no_device_box(run)
    heard = set(tracks_heard(run, ["S1.BIN", "S2.BIN", "S3.BIN"]))
    if heard != {"S1.BIN", "S2.BIN", "S3.BIN"}:
        fail(f"{run} played only {sorted(heard)} of the disc with a 10-frame track")
print(f"discdeck-odd-discs ({mode}): tracks 3 and 4 first on the data-first disc; every track past the short one")
PY
}

run_mode() {
  local mode="$1" dir="$2" run cue
  make_discs "$dir"
  write_script "$dir/play.txt" 246 12000
  write_script "$dir/intro.txt" 202 30000
  write_script "$dir/short-intro.txt" 202 20000
  write_script "$dir/short-shuffle.txt" 201 20000
  for run in play intro short-intro short-shuffle; do
    cue="$dir/discs/DATAFIRST.CUE"
    [ "${run#short-}" = "$run" ] || cue="$dir/discs/SHORT.CUE"
    rm -rf "$dir/machine"
    run_pxrun discdeck-odd-discs "$mode" "$dir" --cd "$cue" --cd-out "$dir/$run.wav" --log "$dir/$run.log" \
      --script "$dir/$run.txt"
  done
  check_runs "$mode" "$dir"
}

for_each_mode discdeck-odd-discs run_mode
