#!/usr/bin/env bash
# A platform call failing while the card driver starts: cardrun boots the drivers once as they
# are, then with the 13th I/O-handler installation made to fail (the first port of the SB
# group). The failed start must name the SB ports in the boot log, answer 19 and leave nothing
# claimed: no instance, no trapped port, IRQ, DMA channel, page block or selector, no BLASTER.
# Every line cardrun prints fits 100 columns, and --help or -h prints its options.
#   programs/card-failure.sh CARDRUN
set -euo pipefail
cardrun="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/boot.txt" <<SCRIPT
boot-drivers
expect-log A220 I5 D0 T4
quit
SCRIPT

fail() {
  echo "card-failure: $1" >&2
  cat "$2" >&2
  exit 1
}
expect_line() {
  grep -qxF -- "$1" "$2" || fail "missing line: $1" "$2"
}

# The drivers start and claim the card.
"$cardrun" "$work/boot.txt" >"$work/ok.txt" || fail "the plain boot failed" "$work/ok.txt"
expect_line "  wavecard 534: wave none, FM none, registers of none, board in WSS mode" "$work/ok.txt"
grep -q "^  claims: [1-9][0-9]* trapped ports, 2 virtualised IRQs, 2 virtualised DMA channels$" \
  "$work/ok.txt" || fail "the plain boot claimed other resources" "$work/ok.txt"
expect_line "  memory: 1 page blocks, 1 selectors" "$work/ok.txt"
expect_line "BLASTER: A220 I5 D0 T4" "$work/ok.txt"
expect_line "  (empty)" "$work/ok.txt"
echo "card-failure: plain boot passed"

# The SB ports cannot be trapped.
status=0
"$cardrun" "$work/boot.txt" --fail vmm.iohandler:13 >"$work/sb.txt" || status=$?
[ "$status" = 1 ] || fail "cardrun answered $status, not 1, with the SB ports refused" "$work/sb.txt"
expect_line "FAILED: line 1: boot-drivers: wavecard: CONFIG_START answered 19" "$work/sb.txt"
sed -n '/^boot log:$/,/^BLASTER:/p' "$work/sb.txt" >"$work/bootlog.txt"
[ "$(sed '1d;$d' "$work/bootlog.txt")" = "TARVO: unable to allocate SB" ] ||
  fail "the boot log is not the one SB line" "$work/sb.txt"
expect_line "  claims: 0 trapped ports, 0 virtualised IRQs, 0 virtualised DMA channels" "$work/sb.txt"
expect_line "  memory: 0 page blocks, 0 selectors" "$work/sb.txt"
if grep -q "^  wavecard " "$work/sb.txt"; then fail "an instance was left" "$work/sb.txt"; fi
expect_line "BLASTER: (not set)" "$work/sb.txt"
echo "card-failure: SB trap failure passed"

# What cardrun prints fits a terminal of 100 columns; --help and -h print the options on
# stdout and end with 0 before any machine is made.
for run in "$work/ok.txt" "$work/sb.txt"; do
  if awk 'length > 100 { found = 1 } END { exit !found }' "$run"; then fail "a line is wider than 100 columns" "$run"; fi
done
for option in --help -h; do
  "$cardrun" "$option" >"$work/help.txt" 2>"$work/help-err.txt" || fail "cardrun $option did not end with 0" "$work/help.txt"
  head -n1 "$work/help.txt" | grep -q "^usage: cardrun SCRIPT" || fail "cardrun $option printed no usage" "$work/help.txt"
  for named in --trace --fail --help; do
    grep -q -- "^  $named" "$work/help.txt" || fail "cardrun $option does not name $named" "$work/help.txt"
  done
  [ ! -s "$work/help-err.txt" ] || fail "cardrun $option wrote to stderr" "$work/help-err.txt"
  if awk 'length > 100 { found = 1 } END { exit !found }' "$work/help.txt"; then
    fail "cardrun $option prints a line wider than 100 columns" "$work/help.txt"
  fi
  if grep -q "^boot log:" "$work/help.txt"; then fail "cardrun $option ran a machine" "$work/help.txt"; fi
done
echo "card-failure: every line fits 100 columns; --help and -h print the options"
