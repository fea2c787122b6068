#!/usr/bin/env bash
# The real window under Xvfb, driven with xdotool as a person would: the opening text against
# the headless rendering of the same screen, keys through every phase, colour during the show,
# the closing text, and the exit status. Every wait is on what the window shows, with
# generous bounds, so a loaded machine only makes it slower.
#
#   window_e2e.sh PALETTE_SHOW_EXECUTABLE
set -euo pipefail

exe=$1
. "$(dirname "$0")/common.sh"
begin_test "window e2e"
require_tools xdotool:xdotool import:imagemagick xwininfo:x11-utils

# A display of our own.
# A display that cannot be reached is named, and nothing else is said (no messages of the
# libraries on the way, no window of a driver without a screen).
status=0
DISPLAY=:219 WAYLAND_DISPLAY= "$exe" --window >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" = 2 ] || fail "a display that cannot be reached gave status $status, not 2"
[ "$(cat "$work/stderr")" = "palette-show: cannot open display :219" ] \
	|| fail "a display that cannot be reached: '$(cat "$work/stderr")'"

start_xvfb

# The screens the window must show, rendered by the headless runner.
"$exe" --headless --keys "Enter@1" --max-seconds 1.5 --screenshot "0.5:$work/opening.png" >/dev/null 2>&1 || true
"$exe" --headless --keys "Enter@1 a@2 b@3 x@9" --screenshot "6:$work/closing.png" >/dev/null 2>&1 || true
[ -f "$work/opening.png" ] && [ -f "$work/closing.png" ] || fail "no headless rendering"

# Square pixels at scale 1: the window shows the VGA's own pixels, one for one.
"$exe" --window --square-pixels --scale 1 >"$work/stdout" 2>"$work/stderr" &
app=$!

window_id() { xdotool search --onlyvisible --name '^palette-show$' 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_id)" ]; }
# The window is looked up afresh each time: it may be made again while the window opens.
wait_for 60 has_window || fail "no window appeared"

capture() { require_running "$app" palette-show; capture_window "$(window_id)" "$work/shot.png"; }
press() { xdotool key --window "$(window_id)" "$1" || fail "could not press $1"; }

# The rows of text above the cursor's line, pixel for pixel.
same_rows() { # reference, height in pixels
	capture || return 1
	local diff
	diff=$(compare -metric AE "png:$work/shot.png[720x$2+0+0]" "png:$1[720x$2+0+0]" null: 2>&1) || true
	[ "$diff" = "0" ]
}

# The opening text's first line, 71 of the screen's 80 columns, ends past x = $1: the text
# screen is laid out across the window's whole width.
first_line_reaches() {
	capture || return 1
	local right
	right=$(convert "$work/shot.png" -crop "x40+0+0" +repage -trim -format '%[fx:page.x+w]' info: 2>/dev/null) || return 1
	[ "${right:-0}" -gt "$1" ]
}

width_is() { require_running "$app" palette-show; [ "$(window_width "$(window_id)")" = "$1" ]; }

wait_for 60 same_rows "$work/opening.png" 64 || fail "the opening text differs from the headless rendering"

press Return
wait_for 60 width_is 320 || fail "the window did not switch to the 320x200 picture"
wait_for 60 lit || fail "the fade-in never lit the picture"
# Xvfb's OpenGL is always a software one: the window draws by itself and never loads it.
if grep -E 'libGL|libEGL|_dri\.so|libLLVM' "/proc/$app/maps" >"$work/gl-libraries"; then
	fail "the window loaded OpenGL without a GPU: $(awk '{ print $6 }' "$work/gl-libraries" | sort -u | tr '\n' ' ')"
fi

# Ends the fade-in; the cross-fade to blue follows.
press space
wait_for 60 colourful || fail "no colour after the cross-fade"

# Ends the reverse cycling: cross-fade to fire, forward cycling, fade-out, closing screen.
press space
wait_for 60 width_is 720 || fail "the closing screen never came"
wait_for 60 same_rows "$work/closing.png" 96 || fail "the closing text differs from the headless rendering"

press_last_key x
status=0
wait "$app" || status=$?
app=""
[ "$status" = "120" ] || fail "exit status $status, not 120 (the code of 'x')"

# The screenshot key, then the signals: each ends the run at once with its status.
for signal in TERM INT HUP; do
	mkdir -p "$work/shots-$signal"
	"$exe" --window --screenshot-dir "$work/shots-$signal" >"$work/stdout" 2>"$work/stderr" &
	app=$!
	wait_for 60 has_window || fail "no window appeared"
	wait_for 60 lit || fail "the opening screen never showed"
	press Print
	shots() { [ -f "$work/shots-$signal/palette-show-0001.png" ] && [ -f "$work/shots-$signal/palette-show-0001-4x3.png" ]; }
	wait_for 60 shots || fail "the screenshot key wrote no files"
	[ "$(identify -format '%wx%h' "$work/shots-$signal/palette-show-0001.png")" = "720x400" ] || fail "screenshot size"
	[ "$(identify -format '%wx%h' "$work/shots-$signal/palette-show-0001-4x3.png")" = "1600x1200" ] || fail "copy size"
	kill -s "$signal" "$app"
	status=0
	wait "$app" || status=$?
	app=""
	case $signal in TERM) want=143 ;; INT) want=130 ;; HUP) want=129 ;; esac
	[ "$status" = "$want" ] || fail "SIG$signal gave status $status, not $want"
done
# The run's options work in the window as headless: a key script typed at its times, the
# trace, a screenshot by time, the frame buffer and the saved keys.
"$exe" --window --keys "Enter@1 Space@3 Space@5 x@8" --trace "$work/trace.jsonl" \
	--screenshot "0.5:$work/window-at.png" --dump-vram "$work/vram.bin" --save-keys "$work/keys.txt" \
	>"$work/stdout" 2>"$work/stderr" &
app=$!
status=0
wait "$app" || status=$?
app=""
[ "$status" = "120" ] || fail "a scripted window run gave status $status, not 120"
for file in trace.jsonl window-at.png vram.bin keys.txt; do
	[ -s "$work/$file" ] || fail "the scripted window run wrote no $file"
done
tail -n 1 "$work/trace.jsonl" | grep -q '"event":"exit"' || fail "the trace does not end with the exit"
status=0
"$exe" --headless --keys "$(cat "$work/keys.txt")" --screenshot "0.5:$work/headless-at.png" >/dev/null 2>&1 || status=$?
[ "$status" = "120" ] || fail "the saved keys replayed headless give status $status, not 120"
cmp -s "$work/window-at.png" "$work/headless-at.png" || fail "--screenshot differs between the window and headless"

# Paused, the host keys still work: Print Screen saves the frame on screen, and the time its
# message and its PNG give shows the same picture headless, byte for byte.
mkdir -p "$work/paused"
"$exe" --window --screenshot-dir "$work/paused" >"$work/stdout" 2>"$work/stderr" &
app=$!
paused_window() { xdotool search --onlyvisible --name '^palette-show \(paused\)$' 2>/dev/null | head -n 1; }
is_paused() { [ -n "$(paused_window)" ]; }
wait_for 60 has_window || fail "no window appeared"
wait_for 60 lit || fail "the opening screen never showed"
press Pause
wait_for 60 is_paused || fail "the title does not say the PC is paused"
xdotool key --window "$(paused_window)" Print || fail "could not press Print"
paused_shot() { [ -f "$work/paused/palette-show-0001.png" ] && grep -q "^palette-show: screenshot .* at [0-9.]* s$" "$work/stderr"; }
wait_for 60 paused_shot || fail "Print Screen while paused wrote no screenshot"
is_paused || fail "the screenshot key ended the pause"
at=$(sed -n 's/^palette-show: screenshot .* at \([0-9.]*\) s$/\1/p' "$work/stderr" | head -n 1)
# Paused, Scroll Lock still runs the PC fast and Shift+Print Screen still starts a recording,
# the title saying each; the recording takes the frames that come once the pause ends.
any_window() { xdotool search --onlyvisible --name '^palette-show' 2>/dev/null | head -n 1; }
title_is() { [ "$(xdotool getwindowname "$(any_window)" 2>/dev/null)" = "$1" ]; }
press_any() { xdotool key --window "$(any_window)" "$1" || fail "could not press $1"; }
press_any Scroll_Lock
wait_for 30 title_is "palette-show (paused) (fast forward)" || fail "Scroll Lock while paused: the title is '$(xdotool getwindowname "$(any_window)")'"
press_any shift+Print
wait_for 30 title_is "palette-show (paused) (fast forward) (recording)" \
	|| fail "Shift+Print Screen while paused: the title is '$(xdotool getwindowname "$(any_window)")'"
press_any Pause
wait_for 30 title_is "palette-show (fast forward) (recording)" || fail "Pause did not end the pause"
# The run has gone on from the paused frame, and the recording taken frames, once a
# screenshot is of a later time than the one taken while paused.
screenshots_said() { grep -c "^palette-show: screenshot .* at [0-9.]* s$" "$work/stderr" || true; }
later_screenshot() {
	local said
	said=$(screenshots_said)
	press_any Print
	wait_for 30 eval '[ "$(screenshots_said)" -gt "$said" ]' || fail "Print Screen after the pause wrote no screenshot"
	sed -n 's/^palette-show: screenshot .* at \([0-9.]*\) s$/\1/p' "$work/stderr" | tail -n 1 | awk -v at="$at" '{ exit !($1 > at) }'
}
wait_for 60 later_screenshot || fail "the run did not go on after the pause"
press_any shift+Print
wait_for 30 title_is "palette-show (fast forward)" || fail "Shift+Print Screen did not stop the recording"
wait_for 60 grep -q "recorded $work/paused/palette-show-0001.gif" "$work/stderr" \
	|| fail "the recording started while paused was not written"
press_any Scroll_Lock
wait_for 30 title_is "palette-show" || fail "Scroll Lock again: the title is '$(xdotool getwindowname "$(any_window)")'"
kill -s TERM "$app"
wait "$app" || true
app=""
"$exe" --headless --keys "Ctrl-C@$(awk -v t="$at" 'BEGIN { print t + 1 }')" --screenshot "$at:$work/paused-headless.png" \
	>/dev/null 2>&1 || true
cmp -s "$work/paused/palette-show-0001.png" "$work/paused-headless.png" \
	|| fail "the paused screenshot at $at s differs from the headless one at that time"
# --scale is the graphics picture's, and never makes a window larger than the desktop: on
# 1024 x 768, --scale 4 (1280 x 960) is scale 3 and says so; the text screen, 2160 x 1620 at
# that scale, takes the largest that fits, 1 (720 x 540), without a word.
"$exe" --window --scale 4 --keys "Ctrl-C@4" >"$work/stdout" 2>"$work/stderr" &
app=$!
wait_for 60 has_window || fail "no window appeared"
wait_for 60 width_is 720 || fail "--scale 4 on a 1024 x 768 desktop: the text screen's window is $(window_width "$(window_id)") wide, not 720"
status=0
wait "$app" || status=$?
app=""
[ "$status" = "130" ] || fail "the scaled run gave status $status, not 130"
grep -q "^palette-show: --scale 4 makes a window of 1280 x 960, larger than the desktop's 1024 x 768: scale 3$" \
	"$work/stderr" || fail "no word of the smaller scale"
# Fullscreen on a display without a window manager (as this Xvfb is): the window covers the
# 1024 x 768 screen itself, with the picture laid out for it, and Alt+Enter puts it back as it
# was; --fullscreen starts so.
"$exe" --window --keys "Ctrl-C@60" >"$work/stdout" 2>"$work/stderr" &
app=$!
wait_for 60 has_window || fail "no window appeared"
wait_for 60 width_is 960 || fail "the window is not 960 wide"
press alt+Return
wait_for 60 width_is 1024 || fail "Alt+Enter without a window manager: the window is $(window_width "$(window_id)") wide, not the screen's 1024"
capture || fail "no capture in fullscreen"
[ "$(identify -format '%wx%h' "$work/shot.png")" = "1024x768" ] || fail "the fullscreen window shows $(identify -format '%wx%h' "$work/shot.png")"
# The picture fills the screen at 4:3, not the top-left 960 x 720 of it: the first line of
# text, 71/80 of the width, ends past 880 (at 960 it would end near 852).
wait_for 60 first_line_reaches 880 || fail "the fullscreen text screen is not laid out across the screen"
press alt+Return
wait_for 60 width_is 960 || fail "Alt+Enter again: the window is $(window_width "$(window_id)") wide, not 960 again"
kill -s TERM "$app"
wait "$app" || true
app=""
"$exe" --window --fullscreen --keys "Ctrl-C@60" >"$work/stdout" 2>"$work/stderr" &
app=$!
wait_for 60 has_window || fail "no window appeared"
wait_for 60 width_is 1024 || fail "--fullscreen without a window manager: $(window_width "$(window_id)") wide, not 1024"
kill -s TERM "$app"
wait "$app" || true
app=""
echo "window e2e: passed"
