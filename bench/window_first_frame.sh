#!/usr/bin/env bash
# Time from starting the window to its first picture handed to the display, under Xvfb (no
# GPU): the window is started ROUNDS times (default 15) with bench/first_present.cpp preloaded,
# which notes the moment of the first SDL_UpdateWindowSurface(Rects) or SDL_RenderPresent;
# each run is ended once it has. Prints every run's milliseconds, then the median.
#
#   bench/window_first_frame.sh build/default/palette-show build/bench/bench/libfirst_present.so
set -euo pipefail
exe=$1
shim=$2
rounds=${ROUNDS:-15}
[ -x "$exe" ] && [ -f "$shim" ] || {
	echo "usage: window_first_frame.sh PALETTE-SHOW LIBFIRST_PRESENT.SO" >&2
	exit 2
}
work=$(mktemp -d)
xvfb=""
cleanup() {
	[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT
fail() {
	echo "window_first_frame: $*" >&2
	exit 1
}
. "$(dirname "$0")/../tests/e2e/common.sh"
start_xvfb 1600x1200x24

shim=$(realpath "$shim")
for _ in $(seq "$rounds"); do
	rm -f "$work/first"
	python3 - "$exe" "$shim" "$work/first" <<'PY'
import os, signal, subprocess, sys, time
exe, shim, out = sys.argv[1:4]
env = dict(os.environ, LD_PRELOAD=shim, FIRST_PRESENT_OUT=out)
env["FIRST_PRESENT_T0"] = str(time.clock_gettime_ns(time.CLOCK_MONOTONIC))
p = subprocess.Popen([exe, "--window"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
deadline = time.monotonic() + 10
while not (os.path.exists(out) and os.path.getsize(out) > 0) and time.monotonic() < deadline and p.poll() is None:
    time.sleep(0.002)
if p.poll() is None:
    p.send_signal(signal.SIGTERM)
p.wait()
PY
	[ -s "$work/first" ] || fail "no frame was shown within 10 s"
	awk '{ printf "%.1f\n", $1 / 1000 }' "$work/first" | tee -a "$work/all"
	sleep 0.2
done
sort -n "$work/all" | awk '{ v[NR] = $1 } END { printf "median %.1f ms to the first frame (%d runs)\n", v[int((NR + 1) / 2)], NR }'
