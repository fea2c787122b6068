#!/usr/bin/env bash
# The page's scripts are a view of the module: they hold no clock of the emulated PC, no
# step of the time controls and no rule of its own, which the module decides in C++. Prints
# each line that names the PC's clock (its ticks a second, a frame's ticks, its frame rate)
# and fails if there is any.
#
#   page_view.sh WEB_DIR
set -euo pipefail
dir=${1:?usage: page_view.sh WEB_DIR}
if grep -nE '1796000|1,796,000|125874456|125,874,456|70\.086|FramesPerSecond|TicksPerSecond|TicksPerFrame' "$dir"/*.js; then
	echo "page view: the page's scripts hold the PC's clock, which is the module's" >&2
	exit 1
fi
echo "page view: passed"
