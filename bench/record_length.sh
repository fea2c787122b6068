#!/usr/bin/env bash
# Recording clips of 1, 5 and 10 minutes headless: wall-clock and CPU time, the seconds each
# minute of clip took, and the peak resident memory of the whole run, so that it shows
# whether time grows in step with the clip and memory stays put. The show's reverse cycling
# runs until a late key; the clip is --record-from to --record-to of it, at the size its DAC
# timing records: 640 x 400 in beam timing (the default), 320 x 200 with TIMING=frame
# (--dac-timing frame). GIF; APNG true colour (it starts during the fade-in: more than 256
# colours); APNG indexed (rotation only: its pictures wait in a temporary file until the
# end); y4m, streamed to a pipe and counted there (a 10-minute y4m is 32 GB in beam timing,
# 8 GB in frame timing). Each file is removed once measured. Needs GNU time (/usr/bin/time).
#
#   bench/record_length.sh build/bench/palette-show [MINUTES...]
#   TIMING=frame bench/record_length.sh build/bench/palette-show [MINUTES...]
set -euo pipefail
exe=$1
shift
minutes=("$@")
[ ${#minutes[@]} -gt 0 ] || minutes=(1 5 10)
[ -x /usr/bin/time ] || { echo "record_length: needs GNU time (/usr/bin/time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
timing=${TIMING:-beam}

printf "%-12s %4s %9s %9s %11s %10s %14s\n" "format" "min" "wall s" "CPU s" "CPU s/min" "peak MB" "file bytes"
# record LABEL EXTENSION FROM MINUTES
record() {
	local label=$1 extension=$2 from=$3 length=$4
	local to seconds
	seconds=$((length * 60))
	to=$(awk -v f="$from" -v s="$seconds" 'BEGIN { print f + s }')
	local end=$((seconds + 10))
	local file="$work/clip.$extension"
	if [ "$extension" = y4m ]; then
		mkfifo "$file"
		wc -c <"$file" >"$work/bytes" &
	fi
	/usr/bin/time -o "$work/time" -f '%e %U %S %M' "$exe" --headless --dac-timing "$timing" \
		--keys "Enter@1 Space@2 Space@$end x@$((end + 3))" --record "$file" \
		--record-from "$from" --record-to "$to" >/dev/null 2>"$work/err" || true
	wait
	if [ "$extension" != y4m ]; then
		stat -c %s "$file" >"$work/bytes" 2>/dev/null || echo 0 >"$work/bytes"
	fi
	if [ "$(cat "$work/bytes")" -eq 0 ]; then
		echo "record_length: no $label file:" >&2
		cat "$work/err" >&2
		exit 1
	fi
	awk -v name="$label" -v m="$length" -v bytes="$(cat "$work/bytes")" \
		'END { printf "%-12s %4d %9.2f %9.2f %11.2f %10.1f %14.0f\n", name, m, $1, $2 + $3, ($2 + $3) / m, $4 / 1024, bytes }' \
		"$work/time"
	rm -f "$file"
}
for m in "${minutes[@]}"; do
	record "GIF" gif 1.5 "$m"
	record "APNG true" apng 1.5 "$m"
	record "APNG indexed" apng 6 "$m"
	record "y4m" y4m 1.5 "$m"
done
