#!/usr/bin/env bash
# The terminal's own keys in tmux, as a person presses them: F2 pauses (the status line says
# so and the picture stays), F3 runs fast, F12 shows the inspector, whose grid has the very
# colours the trace gives the frame's registers and marks those written; a key meant for the
# PC ends the pause and is kept by it; none of the terminal's keys reaches the PC, as the saved
# keys show.
#
#   terminal_keys_e2e.sh PALETTE_SHOW_EXECUTABLE
set -euo pipefail

exe=$1
work=$(mktemp -d)
socket="$work/tmux"
cleanup() {
	[ -S "$socket" ] && tmux -S "$socket" kill-server 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT

fail() {
	echo "terminal keys e2e: $*" >&2
	describe_pane
	exit 1
}

. "$(dirname "$0")/common.sh"
command -v tmux >/dev/null || skip "terminal keys e2e" "tmux is not installed (apt-get install tmux)"

# The bottom row, where the status line goes.
status_line() {
	tm capture-pane -p -t e2e -S $((height - 1)) -E $((height - 1))
}
status_is() {
	[ "$(status_line)" = "$1" ]
}
status_has() {
	status_line | grep -qE -- "$1"
}
pane_has_colour() {
	tm capture-pane -p -e -t e2e | grep -qE '[[;]48;2;([1-9][0-9]*;[0-9]+;[0-9]+|[0-9]+;[1-9][0-9]*;[0-9]+|[0-9]+;[0-9]+;[1-9][0-9]*)m'
}
run_show() {
	rm -f "$work/status"
	tm send-keys -t e2e -l "$exe --terminal --colors 24bit $* 2>$work/stderr; echo \$? >$work/status.tmp; mv $work/status.tmp $work/status"
	tm send-keys -t e2e Enter
	wait_for 60 pane_shows "Have fun......" || fail "no opening text"
}
# The hint of F1 over the picture in a run's first seconds has gone: what is compared is the
# show's alone.
hint_gone() { ! pane_shows "F1: keys"; }
ended_with() {
	wait_for 120 test -f "$work/status" || fail "palette-show did not end"
	[ "$(cat "$work/status")" = "$1" ] || fail "exit status $(cat "$work/status"), not $1"
}
# The rest of a show in its graphics: the two Spaces that lead to the closing text, and the x
# that ends it with status 120.
play_to_the_end() {
	tm send-keys -t e2e Space
	wait_for 60 pane_has_strong_colour || fail "no blue after the first Space"
	tm send-keys -t e2e Space
	wait_for 60 pane_shows "Happy coding......" || fail "no closing text"
	tm send-keys -t e2e x
	ended_with 120
}

# The cells of a capture with its colours (capture-pane -e) on standard input, one a line:
# row, column, glyph, foreground and background separated by tabs, the colours as "r,g,b" or
# "-" for the terminal's own. The bytes are read in the C locale; a cell starts at every byte
# that is not a UTF-8 continuation byte.
cells_of() {
	LC_ALL=C awk -v OFS='\t' '
		function set(params,    n, p, i) {
			n = split(params, p, ";")
			if (n == 0) { fg = "-"; bg = "-"; return }
			for (i = 1; i <= n; ++i) {
				if (p[i] == "" || p[i] == 0) { fg = "-"; bg = "-" }
				else if (p[i] == 39) fg = "-"
				else if (p[i] == 49) bg = "-"
				else if ((p[i] == 38 || p[i] == 48) && p[i + 1] == 2) {
					if (p[i] == 38) fg = p[i + 2] "," p[i + 3] "," p[i + 4]
					else bg = p[i + 2] "," p[i + 3] "," p[i + 4]
					i += 4
				} else if ((p[i] == 38 || p[i] == 48) && p[i + 1] == 5) i += 2
			}
		}
		{
			row = NR - 1; column = -1; line = $0
			while (length(line) > 0) {
				c = substr(line, 1, 1)
				if (c == "\033") {
					match(line, /^\033\[[0-9;:]*[A-Za-z]/)
					if (RLENGTH < 0) { line = substr(line, 2); continue }
					sequence = substr(line, 3, RLENGTH - 3)
					if (substr(line, RLENGTH, 1) == "m") set(sequence)
					line = substr(line, RLENGTH + 1)
					continue
				}
				if (c < "\200" || c >= "\300") {
					if (column >= 0) print row, column, glyph, cell_fg, cell_bg
					++column; glyph = c; cell_fg = fg; cell_bg = bg
				} else glyph = glyph c
				line = substr(line, 2)
			}
			if (column >= 0) print row, column, glyph, cell_fg, cell_bg
		}'
}
pane_cells() {
	tm capture-pane -p -e -t e2e | cells_of
}

# What the cells (cells_of) down to row $1 look like: "row column top bottom", the colours
# of the cell's top and bottom half, for a cell of the picture however it was drawn; text
# with its glyph, "row column foreground background glyph". The terminal draws each cell
# the cheapest way given the colours already in effect, so the same look comes as an upper
# half block or a lower one with the colours swapped, as a space or a full block, depending
# on what was drawn before it.
looks() {
	LC_ALL=C awk -F '\t' -v last="$1" '
		$1 <= last {
			if ($3 == " ") print $1, $2, $5, $5
			else if ($3 == "\342\226\210") print $1, $2, $4, $4
			else if ($3 == "\342\226\200") print $1, $2, $4, $5
			else if ($3 == "\342\226\204") print $1, $2, $5, $4
			else print $1, $2, $4, $5, $3
		}'
}
# Each drawing of a look is that look: an upper half block and its mirror, a space and a full
# block, then a text glyph, which keeps both its colours.
drawn=$(printf '\033[38;2;1;2;3m\033[48;2;4;5;6m\342\226\200\033[38;2;4;5;6m\033[48;2;1;2;3m\342\226\204'\
'\033[48;2;7;8;9m \033[38;2;7;8;9m\342\226\210\033[38;2;9;9;9mA\n' | cells_of | looks 0)
[ "$drawn" = "$(printf '%s\n' "0 0 1,2,3 4,5,6" "0 1 1,2,3 4,5,6" "0 2 7,8,9 7,8,9" "0 3 7,8,9 7,8,9" "0 4 9,9,9 7,8,9 A")" ] ||
	fail "the drawings of one look are told apart: $drawn"

# The DAC registers at frame $1 as the trace $2 has them, "index r,g,b" in eight-bit levels.
trace_registers() {
	awk -v frame="$1" '
		/"event":"dac_write"/ {
			match($0, /"index":[0-9]+/); index_ = substr($0, RSTART + 8, RLENGTH - 8)
			match($0, /"rgb":\[[0-9,]+\]/); split(substr($0, RSTART + 7, RLENGTH - 8), c, ",")
			value[index_] = int((c[1] * 255 + 31) / 63) "," int((c[2] * 255 + 31) / 63) "," int((c[3] * 255 + 31) / 63)
		}
		$0 ~ "\"event\":\"frame\",\"n\":" frame "}" {
			for (i = 0; i < 256; ++i) print i, (i in value ? value[i] : "0,0,0")
			exit
		}' "$2"
}

# The inspector's grid as the pane shows it, "index r,g,b mark": the colour of the top half
# of the register's first cell, and 1 for a written register, from the grid whose corner holds the column labels at row $1, column $2.
grid_registers() {
	LC_ALL=C awk -F '\t' -v top="$1" -v left="$2" '
		# The colour of the top half: the background of a space and a lower half block.
		function colour(glyph, fg, bg) { return glyph == " " || glyph == "\342\226\204" ? bg : fg }
		$1 > top && $1 <= top + 16 && $2 > left && $2 <= left + 32 {
			index_ = ($1 - top - 1) * 16 + int(($2 - left - 1) / 2)
			if (($2 - left - 1) % 2 == 0) shown[index_] = colour($3, $4, $5)
			else mark[index_] = ($3 == " " || $3 == "\342\226\210") ? 0 : 1
		}
		END { for (i = 0; i < 256; ++i) print i, shown[i], mark[i] }' "$3"
}

width=100
height=40
start_tmux "$width" "$height"

# A run paused in the fade-in, looked at, and let go with a key meant for the PC. In frame
# timing every register shows one colour in a frame: the one the trace gives it at the frame.
trace_fifo "$work/trace.fifo" "$work/trace" || fail "cannot make a FIFO"
run_show --dac-timing frame --trace "$work/trace.fifo" --save-keys "$work/keys"
tm send-keys -t e2e Enter
wait_for 60 pane_has_colour || fail "no coloured cells during the show"
wait_for 60 traced_after "$work/trace" '"event":"mode","mode":19' 2 || fail "the trace shows no two seconds of graphics"
# 100 x 40: the 4:3 picture takes 37 rows, so the bottom row is free for the status line.
status_is "" || fail "a status line before any key: '$(status_line)'"
wait_for 30 hint_gone || fail "the hint of F1 stays over the picture"
tm send-keys -t e2e F2
wait_for 20 status_has "^paused  frame [0-9]+  [0-9]+\.[0-9]{3} s$" ||
	fail "no 'paused' and the frame on the status line after F2: '$(status_line)'"
tm capture-pane -p -e -t e2e >"$work/paused.1"
# That nothing changes is seen only over a time: a second, 70 frames of the fade-in, each
# unlike the one before.
sleep 1
tm capture-pane -p -e -t e2e >"$work/paused.2"
cmp -s "$work/paused.1" "$work/paused.2" || fail "the picture changed while paused"

tm send-keys -t e2e F12
wait_for 20 status_has "^paused  frame [0-9]+  [0-9.]+ s  13h  written 256$" ||
	fail "no summary beside 'paused' after F12: '$(status_line)'"
frame=$(status_line | sed -E 's/^paused  frame ([0-9]+) .*/\1/')
pane_cells >"$work/cells"
# The grid beside the 64 x 24 picture (which is centred in the 66 columns left to it, from
# row 8): its labels at row 8, columns 66 to 98.
labels=$(awk -F '\t' '$1 == 8 && $2 >= 66 && $2 <= 97 { printf "%s", $3 }' "$work/cells")
[ "$labels" = " 0 1 2 3 4 5 6 7 8 9 A B C D E F" ] || fail "the grid's column labels are '$labels'"
grid_registers 8 66 "$work/cells" >"$work/grid"

tm send-keys -t e2e F3
wait_for 20 status_has "^paused  fast forward  frame $frame " || fail "F3 while paused: '$(status_line)'"
tm send-keys -t e2e F3
wait_for 20 status_has "^paused  frame $frame " || fail "F3 again while paused: '$(status_line)'"
# A key meant for the PC ends the pause, and the pause keeps it.
tm send-keys -t e2e a
wait_for 20 status_has "^frame [0-9]+  13h" || fail "the pause did not end with a key: '$(status_line)'"
# The frame on screen when the pause ends goes on with the next; it is not drawn again.
[ "$(status_line | sed -E 's/^frame ([0-9]+) .*/\1/')" -gt "$frame" ] || fail "the show did not go on after the pause"
tm send-keys -t e2e F12
wait_for 20 status_is "" || fail "the status line stays after F12 again: '$(status_line)'"

# Back to the start of the phase (the mode set), then of the phase before (power-on, the
# opening screen), and on from there: the Enter typed after it is dropped, and the show
# waits at the opening screen again.
tm send-keys -t e2e F2
wait_for 20 status_has "^paused  frame " || fail "no pause for the time controls: '$(status_line)'"
tm send-keys -t e2e Home
wait_for 60 status_has "^paused  frame [0-9]+  [0-9.]+ s  \(past\)$" || fail "Home went nowhere: '$(status_line)'"
phase=$(status_line | sed -E 's/^paused  frame ([0-9]+) .*/\1/')
[ "$phase" -gt 0 ] && [ "$phase" -lt "$frame" ] || fail "Home went to frame $phase, from after $frame"
tm send-keys -t e2e Home
wait_for 60 status_is "paused  frame 0  0.013 s  (past)" || fail "Home again is not power-on: '$(status_line)'"
pane_shows "Have fun......" || fail "no opening text at frame 0"
tm send-keys -t e2e F2
wait_for 20 status_is "" || fail "still paused, or in the past, after going on: '$(status_line)'"
# That the show stays on the opening screen is seen only over a time: a second, in which the
# Enter typed at frame 70 would have begun the graphics.
sleep 1
pane_shows "Have fun......" || fail "the show went on past the opening screen without its Enter"
! pane_has_colour || fail "the show went on past the opening screen without its Enter"
tm send-keys -t e2e Enter
wait_for 60 pane_has_colour || fail "no graphics after the Enter typed again"
play_to_the_end

# The grid's colours are the frame's registers, each written in the fade-in and so marked.
wait "$trace_reader" || fail "the trace was not read to its end"
trace_registers "$frame" "$work/trace" | awk '{ print $0, 1 }' >"$work/want"
[ "$(wc -l <"$work/want")" = 256 ] || fail "the trace has no frame $frame"
diff -u "$work/want" "$work/grid" >&2 || fail "the inspector's grid of frame $frame is not the trace's registers"
# What reached the PC: the keys of the show, not a function key nor the key that ended the
# pause, and only the Enter typed after going back to power-on.
[ "$(sed -E 's/@[0-9.]+//g' "$work/keys" | tr -s ' \n' ' ' | sed 's/ $//')" = "Enter Space Space x" ] ||
	fail "the saved keys are '$(cat "$work/keys")'"

# Stepping back gives the frame shown live (beam timing, the scripted Enter): a frame ahead
# again is the very picture that was on screen, and a screenshot of a past frame is the PNG
# the headless run writes at the time the message gives.
# With --inspect the grid is on from the start, and is part of the picture compared; Shift+F4
# records a while first.
mkdir "$work/shots"
run_show --keys Enter@1 --screenshot-dir "$work/shots" --inspect
# (The grid goes below the text screen, beside the picture, where each leaves the larger.)
wait_for 60 status_has "^frame [0-9]+  13h  written" || fail "no inspector's summary with --inspect: '$(status_line)'"
tm send-keys -t e2e S-F4
wait_for 20 status_has "^recording  " || fail "no recording after Shift+F4: '$(status_line)'"
# Half a second of frames recorded: the inspector's summary gives the frame on screen.
status_frame() { status_line | sed -nE 's/^(.*  )?frame ([0-9]+)  13h.*$/\2/p'; }
recorded_from=$(status_frame)
[ -n "$recorded_from" ] || fail "no frame in the summary: '$(status_line)'"
frames_on() { local now; now=$(status_frame); [ -n "$now" ] && [ "$now" -ge $((recorded_from + 35)) ]; }
wait_for 60 frames_on || fail "the show did not go on while recording: '$(status_line)'"
tm send-keys -t e2e S-F4
wait_for 60 test -s "$work/shots/palette-show-0001.gif" || fail "Shift+F4 again wrote no recording"
wait_for 30 hint_gone || fail "the hint of F1 stays over the picture"
tm send-keys -t e2e F2
wait_for 20 status_has "^paused  frame [0-9]+  [0-9.]+ s  13h" || fail "no pause: '$(status_line)'"
frame=$(status_line | sed -E 's/^paused  frame ([0-9]+) .*/\1/')
# What the rows above the status line look like, taken once the status line says where the
# run is: the status line is the last row of each frame the terminal is sent, so the frame
# above it is all in by then.
picture() {
	pane_cells | looks $((height - 2))
}
picture >"$work/live"
tm send-keys -t e2e Left Left Left
wait_for 60 status_has "^paused  frame $((frame - 3))  [0-9.]+ s  \(past\)  13h" ||
	fail "three frames back from $frame: '$(status_line)'"
picture >"$work/back"
! cmp -s "$work/live" "$work/back" || fail "three frames back shows the same picture in the fade-in"
tm send-keys -t e2e F4
wait_for 20 status_has "  Screenshot saved: " || fail "no word of the screenshot: '$(status_line)'"
tm send-keys -t e2e Right Right Right
wait_for 60 status_has "^paused  frame $frame  [0-9.]+ s  13h" || fail "three frames forward again: '$(status_line)'"
picture >"$work/again"
cmp -s "$work/live" "$work/again" || fail "frame $frame reached again is not the picture shown live: $(diff "$work/live" "$work/again" | head -20)"
tm send-keys -t e2e S-Left
# A second is the frame nearest to a second away, 70 frames both ways: back then forward
# comes back.
wait_for 60 status_has "^paused  frame $((frame - 70))  [0-9.]+ s  \(past\)" ||
	fail "a second back from frame $frame: '$(status_line)'"
tm send-keys -t e2e S-Right
wait_for 60 status_has "^paused  frame $frame  [0-9.]+ s  13h" || fail "a second forward again: '$(status_line)'"
tm send-keys -t e2e S-Left
wait_for 60 status_has "^paused  frame $((frame - 70))  [0-9.]+ s  \(past\)" ||
	fail "a second back from frame $frame again: '$(status_line)'"
# Ctrl-C too ends the pause and is kept by it, as any key meant for the PC; the next one
# breaks.
tm send-keys -t e2e C-c
wait_for 20 status_has "^frame [0-9]+  13h" || fail "Ctrl-C did not end the pause: '$(status_line)'"
tm send-keys -t e2e C-c
ended_with 130
shot=$(sed -nE 's/^palette-show: screenshot (.*\.png) and .* at ([0-9.]+) s$/\1 \2/p' "$work/stderr")
[ -n "$shot" ] || fail "no screenshot message: $(cat "$work/stderr")"
at=${shot##* }
"$exe" --headless --keys Enter@1 --max-seconds 10 --screenshot "$at:$work/headless.png" >/dev/null 2>&1 || true
[ -s "$work/headless.png" ] || fail "the headless run wrote no screenshot at $at s"
cmp "${shot% *}" "$work/headless.png" >&2 || fail "the screenshot three frames back is not the headless one at $at s"

# Steps pressed in a burst while recording, then a recording started on a past frame and
# gone on with: every frame reaches the recordings and the palettogram once and in order, so
# neither recording is cut short and the palettogram is the one the headless run of the
# saved keys writes.
mkdir "$work/burst"
run_show --keys Enter@1 --screenshot-dir "$work/burst" --palettogram "$work/live.png" --save-keys "$work/keys"
wait_for 60 pane_has_colour || fail "no graphics after the scripted Enter"
tm send-keys -t e2e F2
wait_for 20 status_has "^paused  frame [0-9]+ " || fail "no pause: '$(status_line)'"
frame=$(status_line | sed -E 's/^paused  frame ([0-9]+) .*/\1/')
tm send-keys -t e2e S-F4
wait_for 20 status_has "^paused  recording  frame $frame " || fail "no recording while paused: '$(status_line)'"
tm send-keys -t e2e Right Right Right
wait_for 60 status_has "^paused  recording  frame $((frame + 3)) " || fail "three frames on from $frame: '$(status_line)'"
tm send-keys -t e2e S-F4
wait_for 60 test -s "$work/burst/palette-show-0001.gif" || fail "Shift+F4 again wrote no recording"
tm send-keys -t e2e Left Left
wait_for 60 status_has "^paused  frame $((frame + 1))  [0-9.]+ s  \(past\)" || fail "two frames back: '$(status_line)'"
tm send-keys -t e2e S-F4
wait_for 20 status_has "^paused  recording  frame $((frame + 1)) " || fail "no recording on a past frame: '$(status_line)'"
tm send-keys -t e2e F2
wait_for 20 status_has "^recording  " || fail "the recording did not go on with the run: '$(status_line)'"
# A frame at least recorded after going on: the fade-in's picture changes every frame.
picture >"$work/went-on"
moved_on() { picture >"$work/now" && ! cmp -s "$work/went-on" "$work/now"; }
wait_for 60 moved_on || fail "the picture did not move on after going on"
tm send-keys -t e2e S-F4
wait_for 60 test -s "$work/burst/palette-show-0002.gif" || fail "no second recording"
play_to_the_end
! grep -q "where the run went to another frame" "$work/stderr" || fail "a recording was cut short: $(cat "$work/stderr")"
grep -q "^palette-show: recorded .*/palette-show-0001.gif: .* (3 VGA frames), " "$work/stderr" ||
	fail "the recording over three steps does not hold their three frames: $(cat "$work/stderr")"
"$exe" --headless --keys "$(tr '\n' ' ' <"$work/keys")" --palettogram "$work/headless.png" >/dev/null 2>&1 || true
[ -s "$work/headless.png" ] || fail "the headless run of the saved keys '$(cat "$work/keys")' wrote no palettogram"
cmp "$work/live.png" "$work/headless.png" >&2 || fail "the palettogram is not the headless run's of the saved keys"

echo "terminal keys e2e: passed"
