#!/usr/bin/env bash
# Decoding and encoding Microsoft ADPCM in the wave store beside sox (and ffmpeg), every side a
# whole process started from nothing, interleaved round by round (best of RUNS, default 5),
# on a 1-minute and a 10-minute 44.1 kHz 16-bit stereo sound (the 10 minutes show that working
# memory does not grow with the length). Our side is the wave store benchmark running one job:
# BM_LoadAdpcmFile/0 (decoding into a temporary-file buffer, a 4 MB heap) and BM_SaveAdpcmFile
# (encoding a PCM file read in place); a job the benchmark reports as failed fails the script.
# Peak memory is that of each process itself (bench/compare/run_timed.c). The outputs are
# checked once per length: our decoding (an 8-bit buffer) equals sox's narrowed to 8 bits, our
# encoding equals the model of the block encoder (bench/compare/check_output.py).
#   compare_sox_adpcm.sh WAVE_STORE_BENCH [FOLDER]   (the wave_store_bench binary of a Release
#                                                     build with -DPX_BENCH=ON; the files go in
#                                                     FOLDER, default the temporary folder)
bench=$(realpath "${1:?usage: compare_sox_adpcm.sh WAVE_STORE_BENCH [FOLDER]}")
export TMPDIR=${2:-${TMPDIR:-/tmp}}
. "$(dirname "$0")/../../../bench/compare/common.sh"
[ -x "$bench" ] || fail "compare_sox_adpcm: $bench is not a program"
require_tool sox
require_tool ffmpeg

# ours FILTER VARIABLE=FILE...: one benchmark job timed as a whole process; its "SECONDS PEAK_KB
# CPU_SECONDS" line, or a failure when the job did not run or reported an error.
ours() {
  local filter=$1
  shift
  timed env "$@" "$bench" --benchmark_filter="$filter" --benchmark_out="$work/ours.json" --benchmark_out_format=json &&
    "$PYTHON" - "$work/ours.json" <<'PY'
import json, sys
text = open(sys.argv[1]).read()
runs = json.loads(text)["benchmarks"] if text.strip() else []
failed = ["%s: %s" % (r["name"], r.get("error_message", "")) for r in runs if r.get("error_occurred")]
if not runs or failed:
    sys.exit("compare_sox_adpcm: " + ("; ".join(failed) or "no benchmark ran"))
PY
}

side_ours_decode() { ours '^BM_LoadAdpcmFile/0/' ADPCM_BENCH_FILE="$work/ADPCM.WAV"; }
side_sox_decode() { timed sox "$work/ADPCM.WAV" -t raw /dev/null; }
side_ours_encode() { ours '^BM_SaveAdpcmFile/' ADPCM_BENCH_PCM="$work/PCM.WAV"; }
side_ffmpeg_encode() { timed ffmpeg -v error -y -i "$work/PCM.WAV" -c:a adpcm_ms "$work/ffmpeg.wav"; }
side_sox_encode() { timed sox -D "$work/PCM.WAV" -e ms-adpcm "$work/sox.wav"; }

describe_machine
for minutes in 1 10; do
  make_wave "$work/PCM.WAV" $((minutes * 60))
  sox -D "$work/PCM.WAV" -e ms-adpcm "$work/ADPCM.WAV"
  best_of "$RUNS" ours_decode sox_decode ours_encode ffmpeg_encode sox_encode

  # Both jobs once more with their outputs kept, for the checks.
  ours '^BM_(LoadAdpcmFile/0|SaveAdpcmFile)/' ADPCM_BENCH_KEEP=1 ADPCM_BENCH_FILE="$work/ADPCM.WAV" \
    ADPCM_BENCH_PCM="$work/PCM.WAV" >/dev/null || exit 1
  sox "$work/ADPCM.WAV" -e signed-integer -b 16 "$work/soxdecoded.wav"
  decoded=$("$PYTHON" "$compare_dir/check_output.py" decode "$work/ADPCM.WAV" "$work/DECODED.WAV" "$work/soxdecoded.wav")
  encoded=$("$PYTHON" "$compare_dir/check_output.py" adpcm "$work/PCM.WAV" "$work/ADPCMOUT.WAV" "$work/sox.wav")
  report "ADPCM decode, $minutes min" "$decoded" ours_decode sox_decode
  report "ADPCM encode, $minutes min" "$encoded" ours_encode ffmpeg_encode sox_encode
  rm -f "$work/DECODED.WAV" "$work/ADPCMOUT.WAV"
done
