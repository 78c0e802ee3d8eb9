#!/usr/bin/env bash
# INSTALL from its disks where the user's typing or the medium itself would send the copy where
# it must not go, headless, each run under `timeout`. The medium is built from real `arj`
# archives and an `mscompress` stage file; every run works on its own copy of the disks, and
# each copy is compared with the medium afterwards: nothing is ever written onto a disk.
#   samples: "SAMPLES" typed as the sample directory goes to C:\SAMPLES.
#   program: "PX4100" typed as the program directory in Options goes to C:\PX4100.
#   huge:    HELP.ARJ's member declared 50,000 bytes in install.ini, its ARJ header patched to
#            say 1 GiB (header CRC made right by python3's zlib), drive C: with 100,000,000
#            bytes free: the member is refused by name before it is begun.
#   lzfull:  drive C: with 300,000 bytes free: the stage copy of DATA.ARJ has no room.
#   cut13:   a 13-byte DATA.ARJ on disk 2, its SZDD header cut short.
#   cutlz:   DATA.ARJ cut in half, its SZDD stream short of its header's length.
# The last four end with one failure question naming the file and "Installation Error", and
# never show the disk prompt again.
#   programs/install-hostile.sh PXRUN
set -euo pipefail
pxrun="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/pxrun-modes.sh"
. "$here/install-medium.sh"
require_tools install-hostile arj mscompress msexpand python3 cmp diff timeout
start_work install-hostile

build_medium

# A copy of both disks for one run, in $work/NAME/DISK1 and DISK2.
copy_disks() {
  mkdir -p "$work/$1"
  cp -r "$medium/DISK1" "$medium/DISK2" "$work/$1/"
}

run() {  # NAME: pxrun on a fresh machine from the run's own disks, its script in NAME/script.txt
  local dir="$work/$1"
  timeout 300 "$pxrun" --headless --machine "$dir/machine" --drive "A=$dir/DISK1" --script "$dir/script.txt" \
    --log "$dir/log.json" || fail "$1" "pxrun failed or ran too long"
}

# The run's disks hold what they held before (the spoilt file as it was spoilt).
disks_unchanged() {  # NAME [SPOILT_DISK2]
  diff -r "$medium/DISK1" "$work/$1/DISK1" >/dev/null || fail "$1" "something was written onto disk 1"
  diff -r "${2:-$medium/DISK2}" "$work/$1/DISK2" >/dev/null || fail "$1" "something was written onto disk 2"
}

no_temporary_file() {
  if [ -n "$(find "$work/$1" -iname '~INS*' -print -quit)" ]; then fail "$1" "a temporary file is left"; fi
}

dialogs_shown() {  # NAME: how many modal dialogs the run showed
  grep -o '"kind":"dialog"' "$work/$1/log.json" | wc -l
}

# The start of every run: English, Tools and Samples chosen (Drivers off).
choose_lines() {
  printf '%s\n' 'start A:\INSTALL.EXE' 'wait idle' 'key enter' 'wait idle' 'key tab' 'key tab' 'key tab' \
    'key space' 'key down' 'key down' 'key space'
}
# OK in the selection, SAMPLE_DIR typed into the directory dialog it opens.
sample_dir_lines() {  # SAMPLE_DIR
  printf '%s\n' 'dialog-click 1011' 'wait idle' "dialog-set 1030 $1" 'dialog-click 1026' 'wait idle'
}
# The prompt for disk 2 answered by putting DISK2 in.
disk_two_lines() {  # DISK2
  printf '%s\n' 'expect-text Put it into drive A:' "change-disk A $1" 'dialog-click 1056' 'wait idle'
}

# --- samples: the sample directory typed without its drive ---
copy_disks samples
{
  choose_lines
  sample_dir_lines SAMPLES
  disk_two_lines "$work/samples/DISK2"
  printf '%s\n' 'expect-box Installation Ok' 'answer ok' 'wait idle'
} >"$work/samples/script.txt"
run samples
disks_unchanged samples
cmp -s "$work/samples/machine/C/SAMPLES/SAMPLES.DAT" "$work/peer/SAMPLES.DAT" || fail samples "C:\\SAMPLES\\SAMPLES.DAT"
echo "install-hostile (samples): SAMPLES typed went to C:\\SAMPLES, nothing onto the disks"

# --- program: the program directory typed without its drive in Options ---
copy_disks program
# Options from the selection: the program directory chosen in the list and typed; OK there
# settles the sample directory too, so the selection's OK asks for no directory.
{
  choose_lines
  printf '%s\n' 'dialog-click 1028' 'wait idle' 'dialog-select 1029 Program directory' 'expect-control 1030 C:\PX4100' \
    'dialog-set 1030 PX4100' 'dialog-click 1026' 'wait idle' 'dialog-click 1011' 'wait idle'
  disk_two_lines "$work/program/DISK2"
  printf '%s\n' 'expect-box Installation Ok' 'answer ok' 'wait idle'
} >"$work/program/script.txt"
run program
disks_unchanged program
extract_medium_archives
for f in RECORDER.EXE HELP.TXT; do
  cmp -s "$work/program/machine/C/PX4100/$f" "$work/peer/$f" || fail program "C:\\PX4100\\$f"
done
grep -qi '^Recorder=C:\\PX4100\\RECORDER.EXE' "$work/program/machine/C/PX4100/PX4100.INI" ||
  fail program "PX4100.INI does not name the full folder"
echo "install-hostile (program): PX4100 typed went to C:\\PX4100, nothing onto the disks"

# The end of a run whose copy fails once: the question answered Yes, the closing box.
failed_once() {  # BOX_TEXT
  printf '%s\n' "expect-box $1" 'answer ok' 'expect-box Install Abort:' 'answer yes' 'wait idle' \
    'expect-box Installation Error' 'answer ok' 'wait idle' 'expect-no-window INSTALL'
}

# A run of Tools and Samples, the sample directory kept, that fails once with BOX_TEXT.
failing_run() {  # NAME BOX_TEXT [DRIVE_FREE]
  local name="$1"
  {
    if [ -n "${3:-}" ]; then echo "drive-free C $3"; fi
    choose_lines
    sample_dir_lines 'C:\PX4100\SAMPLES'
    disk_two_lines "$work/$name/DISK2"
    failed_once "$2"
  } >"$work/$name/script.txt"
  run "$name"
  # The selection, the directories and one disk prompt.
  [ "$(dialogs_shown "$name")" = 3 ] || fail "$name" "$(dialogs_shown "$name") dialogs shown, not 3"
  no_temporary_file "$name"
  [ ! -e "$work/$name/machine/C/PX4100/PX4100.INI" ] || fail "$name" "a post-copy step ran"
}

# --- huge: a member whose header claims 1 GiB ---
copy_disks huge
python3 - "$work/huge/DISK2/HELP.ARJ" <<'PY'
import struct, sys, zlib
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
def header_end(at):
    size = struct.unpack_from("<H", data, at + 2)[0]
    nxt = at + 4 + size + 4
    while True:
        ext = struct.unpack_from("<H", data, nxt)[0]
        if ext == 0:
            return nxt + 2
        nxt += 2 + ext + 4
member = header_end(0)
size = struct.unpack_from("<H", data, member + 2)[0]
basic = member + 4
struct.pack_into("<I", data, basic + 16, 1 << 30)
struct.pack_into("<I", data, basic + size, zlib.crc32(bytes(data[basic:basic + size])) & 0xffffffff)
open(path, "wb").write(data)
PY
[ "$(stat -c %s "$work/huge/DISK2/HELP.ARJ")" -lt 10000 ] || fail huge "HELP.ARJ is not a small archive"
# The listing is read whole before it is searched: under pipefail a grep -q that stops early
# would fail the pipeline with arj's broken pipe.
listing=$(arj l "$work/huge/DISK2/HELP.ARJ")
grep -q 1073741824 <<<"$listing" || fail huge "arj does not read the patched header"
cp -r "$work/huge/DISK2" "$work/huge/DISK2.spoilt"
failing_run huge 'Install Error: C:\PX4100\HELP.TXT' 100000000
disks_unchanged huge "$work/huge/DISK2.spoilt"
[ ! -e "$work/huge/machine/C/PX4100/HELP.TXT" ] || fail huge "HELP.TXT was written"
echo "install-hostile (huge): the member claiming 1 GiB was refused by name, HELP.TXT not written"

# --- lzfull: no room for the stage copy ---
copy_disks lzfull
failing_run lzfull 'Install copy error: C:\WINDOWS\DATA.ARJ' 300000
disks_unchanged lzfull
[ ! -e "$work/lzfull/machine/C/WINDOWS/DATA.ARJ" ] || fail lzfull "a stage was left"
echo "install-hostile (lzfull): the stage with no room was told once, no disk asked for again"

# --- cut13 and cutlz: a damaged stage file on disk 2 ---
copy_disks cut13
head -c 13 "$medium/DISK2/DATA.ARJ" >"$work/cut13/DISK2/DATA.ARJ"
cp -r "$work/cut13/DISK2" "$work/cut13/DISK2.spoilt"
failing_run cut13 'Install copy error: A:\DATA.ARJ'
disks_unchanged cut13 "$work/cut13/DISK2.spoilt"
echo "install-hostile (cut13): the 13-byte DATA.ARJ was told once, no disk asked for again"

copy_disks cutlz
head -c "$(($(stat -c %s "$medium/DISK2/DATA.ARJ") / 2))" "$medium/DISK2/DATA.ARJ" >"$work/cutlz/DISK2/DATA.ARJ"
cp -r "$work/cutlz/DISK2" "$work/cutlz/DISK2.spoilt"
failing_run cutlz 'Install copy error: A:\DATA.ARJ'
disks_unchanged cutlz "$work/cutlz/DISK2.spoilt"
[ ! -e "$work/cutlz/machine/C/WINDOWS/DATA.ARJ" ] || fail cutlz "a short stage was left"
echo "install-hostile (cutlz): the short SZDD stream was told once, not expanded short"
