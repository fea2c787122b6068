#!/usr/bin/env bash
# PALETTE.COM in DOSBox under Xvfb, keys typed by xdotool: the opening text, colour during the
# show, the closing text and the exit code. The texts are checked against DOSBox's own
# rendering of what the native build writes to the console (TYPE of those bytes), so the
# font and colours are DOSBox's on both sides. Every wait is on what the window shows, with
# generous bounds, so a loaded machine only makes it slower.
#
#   dos_e2e.sh PALETTE.COM PALETTE_SHOW_EXECUTABLE
set -euo pipefail
com=$1
exe=$2
here=$(dirname "$0")
# shellcheck source=../dos/dosbox.sh
. "$here/../dos/dosbox.sh"
. "$here/common.sh"
# DOSBox is the program in $app.
begin_test "dos e2e"
# DOSBox is stopped while a key is typed: it must go on to take the signal that ends it.
cleanup() {
	[ -n "$app" ] && kill -CONT "$app" 2>/dev/null || true
	end_test
}
fail() {
	echo "dos e2e: $*" >&2
	[ -f "$work/dosbox.log" ] && tail -n 5 "$work/dosbox.log" | sed 's/^/  dosbox: /' >&2
	[ -n "$app" ] && describe_dosbox
	describe_xvfb
	exit 1
}

command -v dosbox >/dev/null || skip "dos e2e" "dosbox is not installed (apt-get install dosbox)"
require_tools xdotool:xdotool import:imagemagick xwininfo:x11-utils

# The console output of the native build: the opening texts alone (a run that never gets its
# first key), then everything; the closing texts are the rest. DOS text files end lines in
# CR LF.
"$exe" --headless --max-seconds 1 >"$work/opening.out" 2>/dev/null || true
"$exe" --headless --keys "Enter@1 a@2 b@3 x@9" >"$work/all.out" 2>/dev/null || true
opening_bytes=$(stat -c %s "$work/opening.out")
[ "$opening_bytes" -gt 0 ] || fail "the native build wrote no opening text"
mkdir "$work/c"
perl -pe 's/\n/\r\n/' "$work/opening.out" >"$work/c/OPENING.TXT"
tail -c +$((opening_bytes + 1)) "$work/all.out" | perl -pe 's/\n/\r\n/' >"$work/c/CLOSING.TXT"
[ -s "$work/c/CLOSING.TXT" ] || fail "the native build wrote no closing text"

# Each text as DOSBox shows it, two lines apart from the key prompt; then the program, its exit
# code, and the closing text. Then the program twice more, its output in a file, for Ctrl-C:
# at the opening screen's key read, and in the fade-in's key test.
cp "$com" "$work/c/PALETTE.COM"
{
	printf '@ECHO OFF\r\nCLS\r\nTYPE OPENING.TXT\r\nECHO.\r\nECHO.\r\nPAUSE\r\nPALETTE\r\n'
	status_lines
	printf 'CLS\r\nTYPE CLOSING.TXT\r\nECHO.\r\nECHO.\r\nPAUSE\r\n'
	printf 'PALETTE >BREAK1.OUT\r\n'
	status_lines BREAK1 B
	printf 'PALETTE >BREAK2.OUT\r\n'
	status_lines BREAK2 C
	# The last PAUSE holds the screen for a look at what the break left; it is marked before
	# and after, so that a key it did not take and an EXIT that did not end DOSBox are told
	# apart.
	printf 'ECHO waiting>WAITING.TXT\r\nPAUSE\r\nECHO typed>TYPED.TXT\r\nEXIT\r\n'
} >"$work/c/RUN.BAT"
write_dosbox_config "$work/dosbox.conf" "$work/c" vgaonly

# A display of our own.
start_xvfb

HOME=$work SDL_AUDIODRIVER=dummy dosbox -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1 &
app=$!
started=${EPOCHREALTIME/./}

window_id() { xdotool search --pid "$app" --name '^DOSBox' 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_id)" ]; }
dosbox_state() {
	if kill -0 "$app" 2>/dev/null; then
		echo "DOSBox runs"
	else
		local status=0
		wait "$app" || status=$?
		echo "DOSBox ended with status $status"
	fi
}
# Seconds since DOSBox started, to a tenth.
elapsed() {
	local tenths=$(((${EPOCHREALTIME/./} - started) / 100000))
	echo "$((tenths / 10)).$((tenths % 10))"
}
# For a failure's report: whether DOSBox runs, what its window shows (the picture is kept for
# a look), what the batch file has recorded, and the keys typed and when.
describe_dosbox() {
	echo "  $(dosbox_state), $(elapsed) s after it started" >&2
	if capture_window "$(window_id)" "$work/last.png"; then
		local kept
		kept=$(mktemp --tmpdir --suffix=.png dos-e2e-window.XXXXXX)
		cp "$work/last.png" "$kept"
		echo "  its window: $(convert "$work/last.png" -format '%w x %h' info:), the brightest grey" \
			"$(brightness "$work/last.png"), the largest saturation $(saturation "$work/last.png")" \
			"(the picture: $kept)" >&2
	else
		echo "  no DOSBox window to look at" >&2
	fi
	local name recorded=""
	for name in STATUS BREAK1 BREAK2 WAITING TYPED; do
		recorded+=" $name $(recorded_status "$work/c" "$name"),"
	done
	echo "  the batch file recorded:${recorded%,}" >&2
	echo "  keys typed, with the seconds after DOSBox started: ${keys_typed:-none}" >&2
}
wait_for 60 has_window || fail "no DOSBox window appeared ($(dosbox_state))"
# Keys go to the window with the input focus, as a person's would (DOSBox ignores the events
# xdotool sends to a window directly).
xdotool windowfocus --sync "$(window_id)" || fail "could not focus the DOSBox window"
# A key is typed while DOSBox is stopped, so that it reads the press and the release together.
# Read apart, a key whose press makes the program set a video mode can lose its release: at a
# mode set SDL 1.2 takes the key state from the X server, where the key is already up while
# its release still waits to be read, and then drops that release as no change. DOSBox holds
# the key down and ignores the next press of it (a Return typed for the last PAUSE was lost so
# after the Return that had started the third run's graphics).
keys_typed=""
press() {
	kill -STOP "$app" || fail "could not stop DOSBox to type $1"
	local typed=0
	xdotool key "$1" || typed=$?
	kill -CONT "$app" 2>/dev/null || true
	[ "$typed" = 0 ] || fail "could not press $1"
	keys_typed+="${keys_typed:+, }$1 at $(elapsed)"
}

capture() { require_running "$app" DOSBox; capture_window "$(window_id)" "$work/shot.png"; }
width_is() { require_running "$app" DOSBox; [ "$(window_width "$(window_id)")" = "$1" ]; }

# Pixels of a band of rows that are not black.
lit_pixels() { # first row, height
	convert "png:$work/shot.png[720x$2+0+$1]" -colorspace Gray -threshold 10% \
		-format '%[fx:int(mean*w*h+0.5)]' info:
}
# The rows above the cursor's line, pixel for pixel.
same_rows() { # reference, height
	local diff
	diff=$(compare -metric AE "png:$work/shot.png[720x$2+0+0]" "png:$1[720x$2+0+0]" null: 2>&1) || true
	[ "$diff" = "0" ]
}

# A text screen with text above row $1 and the prompt $2 rows further down, or nothing there.
reference_shown() { # rows of text, first row of the prompt
	capture && width_is 720 && [ "$(lit_pixels 0 "$1")" -gt 0 ] && [ "$(lit_pixels "$2" 16)" -gt 0 ]
}
program_text_shown() { # reference, rows of text
	capture && width_is 720 && same_rows "$1" "$2" && [ "$(lit_pixels $(($2 + 16)) $((400 - $2 - 16)))" = 0 ]
}

# The opening text typed by DOSBox: lines 0 to 4, two blank lines, the prompt on line 6.
wait_for 60 reference_shown 64 96 || fail "DOSBox never showed the opening text"
cp "$work/shot.png" "$work/opening.png"
press Return
wait_for 60 program_text_shown "$work/opening.png" 64 ||
	fail "PALETTE.COM's opening text differs from DOSBox's rendering of it"

press Return
# Mode 13h: DOSBox shows the 320 x 200 pixels doubled both ways on a VGA.
graphics_shown() { width_is 640 || width_is 320; }
wait_for 60 graphics_shown || fail "DOSBox did not switch to the 320x200 picture"
wait_for 60 lit || fail "the fade-in never lit the picture"
# Ends the fade-in; the cross-fade to blue follows.
press space
wait_for 60 colourful || fail "no colour after the cross-fade"
# Ends the reverse cycling: cross-fade to fire, forward cycling, fade-out, closing screen.
press space
closing_shown() { capture && width_is 720 && [ "$(lit_pixels 0 96)" -gt 0 ]; }
wait_for 60 closing_shown || fail "the closing screen never came"
# The screen is complete once two looks a moment apart agree.
settled() {
	cp "$work/shot.png" "$work/closing.png"
	sleep 0.5
	capture && same_rows "$work/closing.png" 96
}
wait_for 60 settled || fail "the closing screen did not settle"

press x
recorded() { [ "$(recorded_status "$work/c")" != none ]; }
wait_for 60 recorded || fail "the batch file recorded no exit code"
status=$(recorded_status "$work/c")
[ "$status" = 120 ] || fail "exit code $status, not 120 (the code of 'x')"

# The closing text typed by DOSBox: lines 0 to 6, two blank lines, the prompt on line 8.
wait_for 60 reference_shown 96 128 || fail "DOSBox never showed the closing text"
same_rows "$work/closing.png" 96 || fail "PALETTE.COM's closing text differs from DOSBox's rendering of it"

# Ctrl-C ends the program as MS-DOS ends it: "^C" and a new line on standard output, exit code
# 0, the screen as it was. DOSBox's own DOS takes no break in its key functions; the program's
# runtime does.
# (The status is read again at each look: the batch file writes it once the program has ended,
# which on a busy machine is well after the key.)
status_recorded() { [ "$(recorded_status "$work/c" "$1")" != none ]; }
the_break_ended() { # the file of the run, the status file
	wait_for 60 status_recorded "$2" || fail "no exit code recorded after Ctrl-C ($2)"
	[ "$(recorded_status "$work/c" "$2")" = 0 ] ||
		fail "Ctrl-C ($2) gave exit code $(recorded_status "$work/c" "$2"), not 0"
	printf '^C\r\n' | cat "$work/c/OPENING.TXT" - | cmp -s - "$work/c/$1" ||
		fail "after Ctrl-C ($2), the program wrote $(od -c "$work/c/$1" | tail -n 3)"
}
# At the opening screen, in the key read: the screen is cleared by the program's mode set
# (its text goes to the file), and it waits.
press Return
cleared() { capture && width_is 720 && [ "$(lit_pixels 32 368)" = 0 ]; }
wait_for 60 cleared || fail "the second run never cleared the screen"
press ctrl+c
the_break_ended BREAK1.OUT BREAK1
# In the fade-in's key test: the program ends there, in graphics mode with the grey bands;
# the cross-fade to blue that a key would start never comes.
press Return
wait_for 60 graphics_shown || fail "the third run did not switch to the 320x200 picture"
wait_for 60 lit || fail "the third run's fade-in never lit the picture"
press ctrl+c
the_break_ended BREAK2.OUT BREAK2
capture && graphics_shown || fail "the break in the fade-in left graphics mode"
lit || fail "the picture went dark after the break in the fade-in"
! colourful || fail "the picture turned colourful: the break in the fade-in was taken late"

# The key typed at the last PAUSE is the first the command interpreter reads after the break:
# no Ctrl-C may be left over for it. Then the batch file's EXIT ends DOSBox.
batch_reached() { [ "$(recorded_status "$work/c" "$1")" != none ]; }
wait_for 60 batch_reached WAITING || fail "the batch file did not reach its last PAUSE"
! batch_reached TYPED || fail "the last PAUSE ended before its key: a key was left over after the break"
press Return
wait_for 60 batch_reached TYPED || fail "the last PAUSE did not take the Return"
ended() { ! kill -0 "$app" 2>/dev/null; }
wait_for 60 ended || fail "DOSBox did not exit at the batch file's EXIT"
app=""
echo "dos e2e: passed"
