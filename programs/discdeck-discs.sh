# Sourced by the CD player's pxrun scripts that play a disc of sine tracks and read CD.DB back.
#
#   make_sine_disc DIR CUE TRACKS SECONDS HZ: DIR/discs/CUE of TRACKS sox-made tracks; track t is
#     a sine of HZ x t Hz lasting SECONDS + t seconds (588 samples a frame, 75 frames a second).
#   expect_cd_db NAME DIR QUERY WHAT: python3 reads DIR's CD.DB; the QUERY must hold, else NAME
#     fails saying CD.DB does not hold WHAT.

make_sine_disc() {
  local d="$1/discs" tracks="$3" seconds="$4" hz="$5" t
  local cue="$d/$2"
  mkdir -p "$d"
  : >"$cue"
  for ((t = 1; t <= tracks; t++)); do
    sox -R -r 44100 -c 2 -n -b 16 "$d/T$t.WAV" synth $((588 * 75 * (seconds + t)))s sine $((hz * t)) vol 0.2
    printf 'FILE "T%d.WAV" WAVE\n  TRACK %02d AUDIO\n    INDEX 01 00:00:00\n' "$t" "$t" >>"$cue"
  done
}

expect_cd_db() {
  local name="$1" dir="$2" query="$3" what="$4"
  python3 "$(dirname "${BASH_SOURCE[0]}")/../discdeck/database/tests/cddb_peer.py" query \
    "$dir/machine/C/WINDOWS/CD.DB" "$query and d['stored'] == d['computed']" >"$dir/db.txt"
  [ "$(cat "$dir/db.txt")" = True ] || { echo "$name: CD.DB does not hold $what" >&2; exit 1; }
}
