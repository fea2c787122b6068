#!/usr/bin/env bash
# The self-check in DOSBox against its twin on the emulated PC: the same five files, compared
# byte for byte, and exit code 0 from both. DOSBox runs with no display (SDL's dummy driver).
#
#   self_check_dosbox.sh SELFCHK.COM PALETTE_SHOW_SELF_CHECK_EXECUTABLE
set -euo pipefail
com=$1
twin=$2
here=$(dirname "$0")
# shellcheck source=dosbox.sh
. "$here/dosbox.sh"

# shellcheck source=../e2e/common.sh
. "$here/../e2e/common.sh"
command -v dosbox >/dev/null || skip "dos self-check" "dosbox is not installed (apt-get install dosbox)"
begin_test "dos self-check"

mkdir "$work/native" "$work/c"
"$twin" "$work/native" || fail "the native self-check ended with status $?"

cp "$com" "$work/c/SELFCHK.COM"
{
	printf '@ECHO OFF\r\nSELFCHK > LOG.TXT\r\n'
	status_lines
	printf 'EXIT\r\n'
} >"$work/c/RUN.BAT"
write_dosbox_config "$work/dosbox.conf" "$work/c" vgaonly
HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 600 dosbox -conf "$work/dosbox.conf" \
	>"$work/dosbox.log" 2>&1 || fail "dosbox failed or ran too long: $(tail -n 3 "$work/dosbox.log")"
status=$(recorded_status "$work/c")
[ "$status" = 0 ] || fail "SELFCHK.COM exit code $status; it said: $(cat "$work/c/LOG.TXT" 2>/dev/null)"

# Where two files first differ, in the terms of what they hold.
describe() { # file, byte offset (0-based)
	case $1 in
	PALETTE.BIN) echo "DAC read-back $(($2 / 768)), entry $(($2 % 768 / 3)), component $(($2 % 3))" ;;
	ROUND.BIN) echo "rounding case $(($2 / 2))" ;;
	*) echo "pixel ($(($2 % 320)), $(($2 / 320)))" ;;
	esac
}

failures=0
for name in PALETTE.BIN LINES.BIN CIRCLES.BIN BURST.BIN ROUND.BIN; do
	if [ ! -f "$work/c/$name" ]; then
		echo "dos self-check: SELFCHK.COM wrote no $name" >&2
		failures=$((failures + 1))
	elif ! cmp -s "$work/native/$name" "$work/c/$name"; then
		# cmp -l: a line for each byte that differs, its 1-based offset, then both bytes in octal.
		cmp -l "$work/native/$name" "$work/c/$name" >"$work/differences" 2>/dev/null || true
		count=$(wc -l <"$work/differences")
		read -r offset native dos <"$work/differences"
		echo "dos self-check: $name differs in $count bytes and its length $(stat -c %s "$work/c/$name");" \
			"first at $(describe $name $((offset - 1))): native $((8#$native)), DOSBox $((8#$dos))" >&2
		failures=$((failures + 1))
	fi
done
[ $failures = 0 ] || exit 1
echo "dos self-check: passed, $(cat "$work"/native/*.BIN | wc -c) bytes the same"
