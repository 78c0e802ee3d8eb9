#!/usr/bin/env bash
# CDLINE and DRVPICK on config.sys files whose lines end in CR alone, LF alone, CR LF, and all
# three mixed, with the driver line first, in the middle and last: after choosing IDE exactly
# one driver line stands, on top with the file's first line end, and every other line is there
# byte for byte with its own end (python3 compares). Headless.
#   programs/cd-configsys-line-ends.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools cd-configsys-line-ends python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The steps that choose IDE and write, per program.
cdline_steps=$'start CDLINE\nwait idle\nexpect-text Select CD-ROM:\nkey down\nkey enter\nexpect-text CDROM-DATA WRITTEN TO CONFIG.SYS !\nexpect-log dos.exit'
drvpick_steps=$'start DRVPICK\nwait idle\nexpect-text DOS-Konfiguration CD-ROM\nclick 350 219\nclick 260 252\ndialog-click 1\nexpect-no-window #32770'

# make_config DIR ENDS PLACE: writes DIR/machine/C/CONFIG.SYS with the lines joined by ENDS
# (cr, lf, crlf or mixed), the driver line at PLACE (first, middle or last).
make_config() {
  python3 - "$1/machine/C/CONFIG.SYS" "$2" "$3" <<'PY'
import sys
path, ends, place = sys.argv[1:]
kept = [b"FILES=30", b"Set Temp=C:\\Temp", b"BUFFERS=20,0", b"", b"STACKS=9,256"]
driver = b"DEVICE=ROMGATE.SYS /T:X /P:330"
at = {"first": 0, "middle": 2, "last": len(kept)}[place]
lines = kept[:at] + [driver] + kept[at:]
table = {"cr": [b"\r"], "lf": [b"\n"], "crlf": [b"\r\n"], "mixed": [b"\r", b"\n", b"\r\n"]}[ends]
open(path, "wb").write(b"".join(line + table[i % len(table)] for i, line in enumerate(lines)))
PY
}

# check DIR ORIGINAL: the rewritten file against the original.
check() {
  python3 - "$1/machine/C/CONFIG.SYS" "$2" <<'PY'
import re, sys
after, before = (open(p, "rb").read() for p in sys.argv[1:])
def lines(data):
    return re.findall(rb"([^\r\n]*)(\r\n|\r|\n|$)", data)[:-1] if data else []
def is_driver(text):
    return b"ROMGATE.SYS" in text.upper()
old, new = lines(before), lines(after)
first_end = old[0][1] or b"\r\n"
assert new[0] == (b"DEVICE=ROMGATE.SYS /T:I", first_end), f"first line {new[0]!r}, wanted the IDE line with {first_end!r}"
assert sum(is_driver(text) for text, _ in new) == 1, "not exactly one driver line"
kept = [line for line in old if not is_driver(line[0])]
assert new[1:] == kept, f"kept lines differ:\n{new[1:]!r}\n{kept!r}"
PY
}

for program in CDLINE DRVPICK; do
  for ends in cr lf crlf mixed; do
    for place in first middle last; do
      dir="$work/$program-$ends-$place"
      mkdir -p "$dir/machine/C"
      make_config "$dir" "$ends" "$place"
      cp "$dir/machine/C/CONFIG.SYS" "$dir/original.sys"
      steps="$cdline_steps"
      [ "$program" = DRVPICK ] && steps="$drvpick_steps"
      printf '%s\n' "$steps" >"$dir/script.txt"
      timeout 120 "$pxrun" --headless --machine "$dir/machine" --script "$dir/script.txt" >"$dir/out.txt" 2>&1 || {
        cat "$dir/out.txt" >&2
        echo "cd-configsys-line-ends: $program on $ends ends, driver line $place: the run failed" >&2
        exit 1
      }
      check "$dir" "$dir/original.sys" || {
        echo "cd-configsys-line-ends: $program on $ends ends, driver line $place: config.sys is wrong" >&2
        exit 1
      }
    done
  done
  echo "cd-configsys-line-ends: $program keeps every line and its end (CR, LF, CR LF, mixed; first, middle, last)"
done
