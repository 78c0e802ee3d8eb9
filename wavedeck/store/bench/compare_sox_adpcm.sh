#!/usr/bin/env bash
# Decoding and encoding Microsoft ADPCM in the wave store beside sox (and ffmpeg), every side a
# whole process started from nothing, in paired rounds (bench/compare/common.sh; RUNS, default
# 5: medians of the per-round ratios with their spread), on a 1-minute and a 10-minute 44.1 kHz
# 16-bit stereo sound (the 10 minutes show that working memory does not grow with the length).
# Our side is the wave store benchmark running one job: BM_LoadAdpcmFile/0 (decoding into a
# temporary-file buffer, a 4 MB heap) and BM_SaveAdpcmFile (encoding a PCM file read in place);
# a job the benchmark reports as failed fails the script. Beside them the program itself:
# WAVEDECK opening the ADPCM file as a user opens it (pxrun, headless, on a machine folder a
# run before made), whose peak memory is what Open costs a user (it decodes into memory while
# the document fits). Each side deletes its output before its timer. Peak memory is that of
# each process itself (bench/compare/run_timed.c). The outputs are checked once per length: our
# decoding (an 8-bit buffer) equals sox's narrowed to 8 bits, our encoding equals the model of
# the block encoder (bench/compare/check_output.py), and every encoder's file is decoded by sox
# for its signal-to-noise ratio against the input.
#   compare_sox_adpcm.sh WAVE_STORE_BENCH PXRUN [FOLDER]   (the wave_store_bench binary of a
#                                                           Release build with -DPX_BENCH=ON and
#                                                           that build's pxrun; the files go in
#                                                           FOLDER, default the temporary folder)
bench=$(realpath "${1:?usage: compare_sox_adpcm.sh WAVE_STORE_BENCH PXRUN [FOLDER]}")
pxrun=$(realpath "${2:?usage: compare_sox_adpcm.sh WAVE_STORE_BENCH PXRUN [FOLDER]}")
export TMPDIR=${3:-${TMPDIR:-/tmp}}
. "$(dirname "$0")/../../../bench/compare/common.sh"
[ -x "$bench" ] || fail "compare_sox_adpcm: $bench is not a program"
[ -x "$pxrun" ] || fail "compare_sox_adpcm: $pxrun is not a program"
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
side_open() { timed "$pxrun" --headless --clock manual --machine "$work/m" --script "$work/open.txt"; }
side_ours_encode() { ours '^BM_SaveAdpcmFile/' ADPCM_BENCH_PCM="$work/PCM.WAV"; }
side_ffmpeg_encode() { rm -f "$work/ffmpeg.wav" && timed ffmpeg -v error -y -i "$work/PCM.WAV" -c:a adpcm_ms "$work/ffmpeg.wav"; }
side_sox_encode() { rm -f "$work/sox.wav" && timed sox -D "$work/PCM.WAV" -e ms-adpcm "$work/sox.wav"; }

describe_machine
for minutes in 1 10; do
  make_wave "$work/PCM.WAV" $((minutes * 60))
  sox -D "$work/PCM.WAV" -e ms-adpcm "$work/ADPCM.WAV"
  machine_with "$work/m" "$work/ADPCM.WAV" ADPCM.WAV
  printf '%s\n' 'start WAVEDECK C:\SND\ADPCM.WAV' 'wait idle' 'expect-text ADPCM.WAV' 'quit' >"$work/open.txt"
  side_open >/dev/null || exit 1
  paired_rounds "$RUNS" ours_decode open sox_decode ours_encode ffmpeg_encode sox_encode

  # Both jobs once more with their outputs kept, for the checks.
  ours '^BM_(LoadAdpcmFile/0|SaveAdpcmFile)/' ADPCM_BENCH_KEEP=1 ADPCM_BENCH_FILE="$work/ADPCM.WAV" \
    ADPCM_BENCH_PCM="$work/PCM.WAV" >/dev/null || exit 1
  sox "$work/ADPCM.WAV" -e signed-integer -b 16 "$work/soxdecoded.wav"
  decoded=$("$PYTHON" "$compare_dir/check_output.py" decode "$work/ADPCM.WAV" "$work/DECODED.WAV" "$work/soxdecoded.wav")
  encoded=$("$PYTHON" "$compare_dir/check_output.py" adpcm "$work/PCM.WAV" "$work/ADPCMOUT.WAV" "$work/sox.wav")
  report "ADPCM decode, $minutes min" "$decoded" ours_decode sox_decode
  report "WAVEDECK opens it, $minutes min" "the program as a user opens the file (expect-text held)" open sox_decode
  quality=$("$PYTHON" "$compare_dir/check_output.py" quality "$work/PCM.WAV" ours="$work/ADPCMOUT.WAV" \
    sox="$work/sox.wav" ffmpeg="$work/ffmpeg.wav")
  report "ADPCM encode, $minutes min" "$encoded; $quality" ours_encode ffmpeg_encode sox_encode
  rm -f "$work/DECODED.WAV" "$work/ADPCMOUT.WAV"
done
