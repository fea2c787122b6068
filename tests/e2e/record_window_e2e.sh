#!/usr/bin/env bash
# Recording in the real window under Xvfb, keys by xdotool: a whole run recorded with its keys
# saved, then replayed headless, must give the same file byte for byte; the recording key
# starts and stops a recording while the show goes on; a recording that cannot be made stops the
# run before it starts, one that fails part way says so in the title while the show goes on;
# when the display goes away, the recording so far is written.
#
#   record_window_e2e.sh PALETTE_SHOW_EXECUTABLE
set -euo pipefail

exe=$1
. "$(dirname "$0")/common.sh"
begin_test "record window e2e"
require_tools xdotool:xdotool import:imagemagick xwininfo:x11-utils

start_xvfb

# The title changes while recording: the window is found by its start.
window_id() { xdotool search --onlyvisible --name '^palette-show' 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_id)" ]; }
title_is() { [ "$(xdotool getwindowname "$(window_id)" 2>/dev/null)" = "$1" ]; }
width_is() { require_running "$app" palette-show; [ "$(window_width "$(window_id)")" = "$1" ]; }
press() { xdotool key --window "$(window_id)" "$1" || fail "could not press $1"; }
capture() { require_running "$app" palette-show; capture_window "$(window_id)" "$work/shot.png"; }

# Waits until the window has shown $1 pictures after the one on screen now, each unlike the
# one before: as the palette cycles every frame changes, so that many frames have come. The
# pixels are compared raw (a PNG holds the time it was made).
pictures_go_on() {
	local changes=0 deadline=$((SECONDS + 60))
	require_running "$app" palette-show
	import -window "$(window_id)" -depth 8 "rgb:$work/before.rgb" 2>/dev/null || fail "no capture of the window"
	while [ "$changes" -lt "$1" ]; do
		[ $SECONDS -lt $deadline ] || fail "the window showed $changes new pictures in 60 s, not $1"
		require_running "$app" palette-show
		import -window "$(window_id)" -depth 8 "rgb:$work/after.rgb" 2>/dev/null || continue
		if ! cmp -s "$work/before.rgb" "$work/after.rgb"; then
			changes=$((changes + 1))
			mv "$work/after.rgb" "$work/before.rgb"
		fi
	done
}

# Starts the window with the options given, square pixels at scale 1 so that its width tells
# the mode.
start() {
	(ulimit -f "${file_limit:-unlimited}"; exec "$exe" --window --square-pixels --scale 1 "$@" >"$work/stdout" 2>"$work/stderr") &
	app=$!
	wait_for 60 has_window || fail "no window appeared"
}

# The show through to its end, each key once the screen shows what the one before led to;
# between the fade-in and the blue cycling the command given runs.
play_show() {
	wait_for 60 width_is 720 || fail "no opening screen"
	press Return
	wait_for 60 width_is 320 || fail "the window did not switch to the 320x200 picture"
	wait_for 60 lit || fail "the fade-in never lit the picture"
	press space
	"$@"
	wait_for 60 colourful || fail "no blue after the fade-in"
	press space
	wait_for 60 width_is 720 || fail "the closing screen never came"
	press_last_key x
	local status=0
	wait "$app" || status=$?
	app=""
	[ "$status" = "${want_status:-120}" ] || fail "exit status $status, not ${want_status:-120}"
}

# A whole run recorded, its keys saved, and the same run replayed headless.
start --record "$work/window.apng" --save-keys "$work/keys"
# The window shows before its recording opens, under the plain title.
wait_for 30 title_is "palette-show (recording)" || fail "the title does not say the window records"
play_show true
[ -s "$work/window.apng" ] || fail "no recording written"
[ "$(wc -l <"$work/keys")" = "4" ] || fail "the saved keys are not the four pressed: $(cat "$work/keys")"
"$exe" --headless --keys "$(cat "$work/keys")" --record "$work/replay.apng" >/dev/null 2>"$work/stderr" || [ $? = 120 ] \
	|| fail "the replay failed"
cmp -s "$work/window.apng" "$work/replay.apng" || fail "the replay's recording differs from the window's"

# The recording key: a recording starts, then stops and is written while the show goes on.
mkdir "$work/shots"
start --screenshot-dir "$work/shots"
record_a_while() {
	press shift+Print
	wait_for 30 title_is "palette-show (recording)" || fail "the recording key started nothing"
	pictures_go_on 8
	press shift+Print
	wait_for 30 title_is "palette-show" || fail "the recording key did not stop the recording"
	wait_for 60 grep -q "recorded $work/shots/palette-show-0001.gif" "$work/stderr" || fail "no recording written"
}
play_show record_a_while
frames=$(identify "$work/shots/palette-show-0001.gif" | wc -l)
[ "$frames" -gt 5 ] || fail "the recording has $frames frames"
[ ! -e "$work/shots/palette-show-0001.png" ] || fail "the recording key took a screenshot too"

# A recording that cannot be made: said at once, with no window and nothing run.
status=0
"$exe" --window --record /proc/palette-show/nowhere.gif >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" = 2 ] || fail "an unwritable recording gave status $status, not 2"
grep -q "cannot write /proc/palette-show/nowhere.gif" "$work/stderr" || fail "no message for the unwritable recording"

# A recording that fails part way (a file size limit stands in for a full disk): the title says
# so, the show goes on, and the run ends with status 1 and no file.
file_limit=64 start --record "$work/big.y4m" --record-to 2
wait_for 30 title_is "palette-show (recording failed)" || fail "the title does not say the recording failed"
grep -q "cannot write $work/big.y4m: File too large" "$work/stderr" || fail "no message for the failed recording"
want_status=1 play_show true
[ -z "$(find "$work" -maxdepth 1 -name '*.part')" ] && [ ! -e "$work/big.y4m" ] || fail "the failed recording left a file"

# The display goes away mid-recording, in the fade-in, more than a second into the run (as
# its trace says): what was recorded and the keys pressed are written, and the run ends as
# after a hang-up.
trace_fifo "$work/trace.fifo" "$work/lost-trace" || fail "cannot make a FIFO"
start --record "$work/lost.gif" --save-keys "$work/lost-keys" --trace "$work/trace.fifo"
wait_for 60 width_is 720 || fail "no opening screen"
press Return
wait_for 60 width_is 320 || fail "the window did not switch to the 320x200 picture"
wait_for 60 traced_to "$work/lost-trace" 1.2 || fail "the trace shows no 1.2 s of the run"
kill "$xvfb"
status=0
wait "$app" || status=$?
app=""
xvfb=""
[ "$status" = 129 ] || fail "losing the display gave status $status, not 129"
grep -q "the display went away" "$work/stderr" || fail "nothing said of the display going away"
# A second at least: the delays of its frames, in hundredths.
length=$(identify -format '%T\n' "$work/lost.gif" | awk '{ n += $1 } END { print n + 0 }')
[ "$length" -ge 100 ] || fail "the recording when the display went away lasts $length hundredths of a second"
grep -q "^Enter@" "$work/lost-keys" || fail "the keys were not saved when the display went away: $(cat "$work/lost-keys" 2>&1)"
[ -z "$(find "$work" -maxdepth 1 -name '*.part')" ] || fail "a temporary was left when the display went away"

echo "record window e2e: passed"
