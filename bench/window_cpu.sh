#!/usr/bin/env bash
# CPU the window uses while the show runs, under Xvfb (no GPU), at three window sizes.
# Prints the share of one core over ten seconds of the fade-in, which redraws every frame.
#
#   bench/window_cpu.sh build/default/palette-show
set -euo pipefail
exe=$1
work=$(mktemp -d)
xvfb=""
cleanup() {
	[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT
fail() {
	echo "window_cpu: $*" >&2
	exit 1
}

# A display of its own, started as the end-to-end tests start theirs.
. "$(dirname "$0")/../tests/e2e/common.sh"
start_xvfb 1600x1200x24
hz=$(getconf CLK_TCK)

measure() { # label, window size, options...
	local label=$1 size=$2
	shift 2
	"$exe" --window "$@" >/dev/null 2>&1 &
	local pid=$! wid=""
	for _ in $(seq 50); do
		wid=$(xdotool search --name '^palette-show$' 2>/dev/null | tail -n 1) && [ -n "$wid" ] && break
		sleep 0.2
	done
	sleep 1
	wid=$(xdotool search --name '^palette-show$' | tail -n 1)
	[ -n "$size" ] && xdotool windowsize "$wid" $size
	xdotool key --window "$wid" Return
	sleep 2
	local t0 t1
	t0=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
	sleep 10
	t1=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
	kill "$pid"
	wait "$pid" 2>/dev/null || true
	awk -v label="$label" -v t="$((t1 - t0))" -v hz="$hz" 'BEGIN { printf "%-34s %5.1f%% of a core\n", label, 100 * t / hz / 10 }'
}

measure "320x200 (square pixels, scale 1)" "" --square-pixels --scale 1
measure "960x720 (the default window)" ""
measure "1280x960" "1280 960"
