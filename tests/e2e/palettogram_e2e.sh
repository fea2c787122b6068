#!/usr/bin/env bash
# --palettogram in the real window (Xvfb) and in a terminal (tmux) for a scripted show: each
# is written when the run ends, and is byte for byte the picture the headless run of the same
# keys writes, with the show's colours where they belong.
#
#   palettogram_e2e.sh PALETTE_SHOW_EXECUTABLE
set -euo pipefail
exe=$1
. "$(dirname "$0")/common.sh"
begin_test "palettogram e2e"
cleanup() {
	[ -S "$work/tmux" ] && tmux -S "$work/tmux" kill-server 2>/dev/null || true
	end_test
}
command -v tmux >/dev/null || skip "palettogram e2e" "tmux is not installed (apt-get install tmux)"
require_tools xdotool:xdotool convert:imagemagick

keys="Enter@1 Space@2.5 Space@4 x@6.5"
"$exe" --headless --keys "$keys" --palettogram "$work/headless.png" >/dev/null || [ $? -eq 120 ] ||
	fail "the headless run failed"

# The colour of register r in the column of frame n, as ImageMagick reads it.
pixel() { # file, frame, register
	convert "$1" -format "%[pixel:p{$((32 + $2)),$((24 + $3))}]" info:
}
# Frame 35 is the opening screen, register 7 the BIOS's light grey; in mode 13h register 255,
# which no rotation moves, stays black.
[ "$(pixel "$work/headless.png" 35 7)" = "srgb(170,170,170)" ] || fail "headless: register 7 of frame 35 is $(pixel "$work/headless.png" 35 7)"
[ "$(pixel "$work/headless.png" 240 255)" = "srgb(0,0,0)" ] || fail "headless: register 255 of frame 240 is $(pixel "$work/headless.png" 240 255)"

start_xvfb
"$exe" --window --keys "$keys" --palettogram "$work/window.png" >/dev/null 2>"$work/window.err" &
app=$!
wait_for 60 sh -c "! kill -0 $app 2>/dev/null" || fail "the window did not end its show in 60 s"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 120 ] || fail "the window ended with status $status: $(cat "$work/window.err")"
cmp -s "$work/headless.png" "$work/window.png" || fail "the window's palettogram differs from the headless one"

tmux -S "$work/tmux" -f /dev/null new-session -d -x 100 -y 30 \
	"env -u DISPLAY -u WAYLAND_DISPLAY '$exe' --terminal --keys '$keys' --palettogram '$work/terminal.png' 2>'$work/terminal.err'; echo \$? >'$work/terminal.status'" ||
	fail "tmux could not start"
wait_for 60 test -s "$work/terminal.status" || fail "the terminal did not end its show in 60 s"
[ "$(cat "$work/terminal.status")" = 120 ] || fail "the terminal ended with status $(cat "$work/terminal.status"): $(cat "$work/terminal.err")"
cmp -s "$work/headless.png" "$work/terminal.png" || fail "the terminal's palettogram differs from the headless one"
echo "palettogram e2e: passed"
