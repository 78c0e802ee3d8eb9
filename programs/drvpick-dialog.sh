#!/usr/bin/env bash
# DRVPICK by dialog script: on a machine whose config.sys holds "/T:I" with port switches, OK
# writes the IDE line first (cmp against the expected bytes); choosing "(Kein)" from the
# dropped list and OK writes " /T:X"; Cancel leaves the file as it was; without config.sys OK
# writes nothing. The dialog's screenshot must show its grey face. Headless, then the same
# choice of "(Kein)" under Xvfb in the SDL2 window. With no room left on C: (`drive-free C 0`)
# and with a read-only config.sys, OK shows the box saying that nothing was written and the
# file stays byte for byte.
#   programs/drvpick-dialog.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools drvpick-dialog convert cmp
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The dialog is centred on the 640 x 480 screen: the list's drop button at (350, 219), the
# first entry of the dropped list at (260, 239).
steps_ok='dialog-click 1'
steps_kein=$'click 350 219\nclick 260 239\ndialog-click 1'
steps_cancel=$'click 350 219\nclick 260 252\ndialog-click 2'

# run NAME MODE STEPS EXPECTED: a fresh machine with the old config.sys, the steps, then
# config.sys compared with EXPECTED.
run() {
  local name="$1" mode="$2" steps="$3" expected="$4"
  local dir="$work/$mode-$name"
  mkdir -p "$dir/machine/C"
  printf 'FILES=30\r\nDEVICEHIGH = ROMGATE.SYS /T:I /P:330 /I:7\r\nSet Temp=C:\\Temp\r\n' >"$dir/machine/C/CONFIG.SYS"
  cat >"$dir/script.txt" <<SCRIPT
start DRVPICK
wait idle
expect-text DOS-Konfiguration CD-ROM
screenshot $dir/dialog.png
$steps
expect-no-window #32770
SCRIPT
  run_pxrun drvpick-dialog "$mode" "$dir" --script "$dir/script.txt"
  printf "$expected" >"$dir/expected.sys"
  cmp "$dir/machine/C/CONFIG.SYS" "$dir/expected.sys"
  # The dialog's face at (300, 300) is light grey.
  expect_grey_face "drvpick-dialog ($mode $name)" "$dir/dialog.png" 300 300
  echo "drvpick-dialog ($mode $name): config.sys as expected"
}

# Every choice headless; in the window the choice of "(Kein)".
all_runs() {  # MODE DIR
  local mode="$1"
  run kein "$mode" "$steps_kein" 'DEVICE=ROMGATE.SYS /T:X\r\nFILES=30\r\nSet Temp=C:\\Temp\r\n'
  if [ "$mode" = headless ]; then
    run ok "$mode" "$steps_ok" 'DEVICE=ROMGATE.SYS /T:I\r\nFILES=30\r\nSet Temp=C:\\Temp\r\n'
    run cancel "$mode" "$steps_cancel" 'FILES=30\r\nDEVICEHIGH = ROMGATE.SYS /T:I /P:330 /I:7\r\nSet Temp=C:\\Temp\r\n'
  fi
}

# failed NAME MODE PREPARE: the old config.sys, PREPARE run on the machine's folder (a shell
# command) or a script line given as "line: ...", then "(Kein)" and OK: the box, and the file
# as it was.
failed() {
  local name="$1" mode="$2" prepare="$3"
  local dir="$work/$mode-$name" before='FILES=30\r\nDEVICEHIGH = ROMGATE.SYS /T:I /P:330 /I:7\r\nSet Temp=C:\\Temp\r\n'
  local line=""
  mkdir -p "$dir/machine/C"
  printf "$before" >"$dir/machine/C/CONFIG.SYS"
  case "$prepare" in
    line:*) line="${prepare#line: }" ;;
    *) (cd "$dir/machine" && eval "$prepare") ;;
  esac
  cat >"$dir/script.txt" <<SCRIPT
start DRVPICK
wait idle
$line
$steps_kein
expect-box NICHTS IN CONFIG.SYS GESCHRIEBEN !
answer ok
expect-no-window #32770
SCRIPT
  run_pxrun drvpick-dialog "$mode" "$dir" --script "$dir/script.txt"
  chmod u+w "$dir/machine/C/CONFIG.SYS"
  printf "$before" >"$dir/expected.sys"
  cmp "$dir/machine/C/CONFIG.SYS" "$dir/expected.sys"
  echo "drvpick-dialog ($mode $name): the box said nothing was written; config.sys as it was"
}

failed_runs() {  # MODE DIR
  failed full-drive "$1" 'line: drive-free C 0'
  failed read-only "$1" 'chmod a-w C/CONFIG.SYS'
}

for_each_mode drvpick-dialog all_runs
for_each_mode drvpick-dialog failed_runs
