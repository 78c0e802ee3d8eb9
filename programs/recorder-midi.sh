#!/usr/bin/env bash
# The recorder plays a MIDI file to a sink file: a song made by python3's mido (four organ
# notes at 120 beats a minute, then four at 240) is opened by WAVEDECK, played from the panel,
# paused for half a second and played on to its end. The sink must hold the song's sound for
# its length from the tempo map plus the pause, within one 20 ms block, with a silent gap of
# the paused time.
# Then the same play on a host whose FluidSynth lacks its functions (a stand-in
# libfluidsynth.so.3 made here, found first through LD_LIBRARY_PATH): pxrun says so in one line
# naming FluidSynth and what to install, and the sink still holds the song's time, silent.
#   programs/recorder-midi.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
# Debian's python3-mido lives with the system's python3, which another python3 may shadow.
python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c 'import mido' 2>/dev/null; then
    python="$candidate"
    break
  fi
done
[ -n "$python" ] || missing_tool recorder-midi python3-mido
require_tools recorder-midi cc
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/machine/C/SND"

# 2000 ms at 120 bpm, then 1000 ms at 240 bpm: 3000 ms.
"$python" - "$work/machine/C/SND/SONG.MID" <<'PY'
import sys, mido
song = mido.MidiFile(ticks_per_beat=96)
tempo = mido.MidiTrack([mido.MetaMessage('set_tempo', tempo=500000, time=0),
                        mido.MetaMessage('set_tempo', tempo=250000, time=4 * 96),
                        mido.MetaMessage('end_of_track', time=4 * 96)])
notes = mido.MidiTrack([mido.Message('program_change', program=19, time=0)])
for i, key in enumerate([60, 62, 64, 65, 67, 69, 71, 72]):
    notes.append(mido.Message('note_on', note=key, velocity=100, time=0))
    notes.append(mido.Message('note_off', note=key, velocity=0, time=96))
notes.append(mido.MetaMessage('end_of_track', time=0))
song.tracks += [tempo, notes]
song.save(sys.argv[1])
PY

# Play sits at (486, 121)-(558, 152) on the panel, Pause at (411, 104)-(488, 122), the panel
# at (30, 291) on the screen. The pause comes 1100 ms into the song, in the third note; Play
# goes on from there.
cat >"$work/play.txt" <<'SCRIPT'
start WAVEDECK C:\SND\SONG.MID
wait idle
expect-text SONG.MID
click 552 428
advance 1100
click 480 404
advance 500
click 552 428
advance 3000
quit
SCRIPT

"$pxrun" --headless --machine "$work/machine" --wave-out "$work/out.wav" --script "$work/play.txt"

"$python" - "$work/out.wav" <<'PY'
import sys, wave, array
sink = wave.open(sys.argv[1])
rate, frames = sink.getframerate(), sink.getnframes()
if (sink.getnchannels(), sink.getsampwidth()) != (2, 2):
    sys.exit(f"recorder-midi: the sink holds {sink.getnchannels()} channels of {8 * sink.getsampwidth()} bits")
samples = array.array('h', sink.readframes(frames))
block = rate * 20 // 1000
loud = [max(abs(v) for v in samples[i * 2 * block:(i + 1) * 2 * block]) for i in range(frames // block)]
heard = sum(1 for peak in loud if peak > 64)
# The longest run of silent blocks after the first sound: the pause.
run = longest = 0
for peak in loud[loud.index(next(p for p in loud if p > 64)):]:
    run = run + 1 if peak <= 64 else 0
    longest = max(longest, run)
length_ms, gap_ms = frames * 1000 / rate, longest * 20
print(f"recorder-midi: {length_ms:.0f} ms in the sink, {heard} of {len(loud)} blocks heard, a {gap_ms} ms silent gap")
if heard < len(loud) // 2:
    sys.exit("recorder-midi: the sink is mostly silent")
if abs(length_ms - 3500) > 20:
    sys.exit("recorder-midi: the sink's length is not the song's 3000 ms plus the 500 ms pause")
if abs(gap_ms - 500) > 40:
    sys.exit("recorder-midi: the pause is not a silent gap of 500 ms")
PY

# A FluidSynth with none of the functions the synthesiser takes.
mkdir -p "$work/stub"
printf 'int fluid_stand_in_without_functions = 1;\n' >"$work/stub/stub.c"
cc -shared -fPIC -o "$work/stub/libfluidsynth.so.3" "$work/stub/stub.c"
LD_LIBRARY_PATH="$work/stub${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
  "$pxrun" --headless --machine "$work/machine" --wave-out "$work/silent.wav" --script "$work/play.txt" \
  2>"$work/stderr.txt" || { cat "$work/stderr.txt" >&2; echo "recorder-midi: the play without FluidSynth failed" >&2; exit 1; }
if [ "$(grep -c "" "$work/stderr.txt")" != 1 ] ||
   ! grep -q "^pxrun: no MIDI synthesiser (FluidSynth cannot be loaded (.*fluid_.*)).*libfluidsynth3" "$work/stderr.txt"; then
  cat "$work/stderr.txt" >&2
  echo "recorder-midi: without FluidSynth pxrun did not say so in one line" >&2
  exit 1
fi
"$python" - "$work/silent.wav" <<'PY'
import sys, wave
sink = wave.open(sys.argv[1])
rate, frames = sink.getframerate(), sink.getnframes()
length_ms = frames * 1000 / rate
print(f"recorder-midi: without FluidSynth, {length_ms:.0f} ms of silence in the sink")
if abs(length_ms - 3500) > 20:
    sys.exit("recorder-midi: without FluidSynth the sink does not hold the song's 3000 ms plus the 500 ms pause")
if any(sink.readframes(frames)):
    sys.exit("recorder-midi: without FluidSynth the sink is not silent")
PY
