#!/usr/bin/env bash
# What a start costs: the libraries that `--version` and a whole-show headless run map (as the
# dynamic linker reports them with LD_DEBUG=files while the run goes, not ldd), and the wall
# time of each against a bare process (/bin/true, which maps only the C library): medians of
# interleaved runs, every executable given in turn (an older build beside this one, say).
#
#   bench/start_up.sh [-n RUNS] PALETTE_SHOW_EXECUTABLE...
set -euo pipefail

runs=300
if [ "${1:-}" = -n ]; then
	runs=$2
	shift 2
fi
[ $# -ge 1 ] || { echo "usage: $0 [-n RUNS] PALETTE_SHOW_EXECUTABLE..." >&2; exit 2; }
keys="Enter@1 Space@5 Space@9 x@14"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The shared objects the dynamic linker loaded for a command, by name.
mapped() {
	{ LD_DEBUG=files "$@" 2>&1 >/dev/null </dev/null || true; } |
		sed -nE 's/^[[:space:]]*[0-9]+:[[:space:]]*file=([^ ]+) .*generating link map$/\1/p' | sort -u
}
# Wall time of one run of a command, in microseconds (bash's own clock: no process of its own).
time_us() {
	local start=${EPOCHREALTIME/./} end
	"$@" >/dev/null 2>&1 </dev/null || true
	end=${EPOCHREALTIME/./}
	echo $((end - start))
}
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

n=0
for exe in "$@"; do
	n=$((n + 1))
	echo "$exe"
	mapped "$exe" --version >"$work/libs"
	printf '  --version maps %d libraries: %s\n' "$(wc -l <"$work/libs")" "$(tr '\n' ' ' <"$work/libs")"
	mapped "$exe" --headless --keys "$keys" >"$work/libs"
	printf '  --headless maps %d libraries: %s\n' "$(wc -l <"$work/libs")" "$(tr '\n' ' ' <"$work/libs")"
done

for ((i = 0; i < runs; ++i)); do
	time_us /bin/true >>"$work/bare"
	n=0
	for exe in "$@"; do
		n=$((n + 1))
		time_us "$exe" --version >>"$work/version$n"
		time_us "$exe" --headless --keys "$keys" >>"$work/headless$n"
	done
done
bare=$(median "$work/bare")
printf 'medians of %d interleaved runs, wall time of a fork and exec from bash:\n' "$runs"
printf '  %-60s %6d us\n' "bare process (/bin/true)" "$bare"
n=0
for exe in "$@"; do
	n=$((n + 1))
	for what in version headless; do
		m=$(median "$work/$what$n")
		label="$exe --version"
		[ "$what" = headless ] && label="$exe --headless, whole show"
		printf '  %-60s %6d us  %5.2f x the bare process\n' "$label" "$m" "$(awk -v a="$m" -v b="$bare" 'BEGIN { print a / b }')"
	done
done
