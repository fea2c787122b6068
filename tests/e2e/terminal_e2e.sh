#!/usr/bin/env bash
# The terminal front end in tmux, as a person at a terminal would use it, at two sizes: the
# opening text exactly and the cursor at its end, coloured cells during the show, the closing
# text exactly, the exit status, and the terminal put back (main screen, cursor shown, the
# same stty settings) after a normal end, after Ctrl-C (also after bytes that are no key
# sequence), after SIGTERM, after SIGHUP, across a Ctrl-Z suspension and across resizing.
# Every wait is on what the pane shows, with generous bounds, so a loaded machine only makes
# it slower; no key waits for a time to pass.
#
#   terminal_e2e.sh PALETTE_SHOW_EXECUTABLE
set -euo pipefail

exe=$1
work=$(mktemp -d)
# A tmux server of our own for each size: a new one on the socket of one that is still going
# away would find it half gone.
socket="$work/tmux-start"
where="start"
cleanup() {
	for s in "$work"/tmux-*; do
		[ -S "$s" ] && tmux -S "$s" kill-server 2>/dev/null || true
	done
	rm -rf "$work"
}
trap cleanup EXIT

fail() {
	echo "terminal e2e ($where): $*" >&2
	describe_pane
	exit 1
}

. "$(dirname "$0")/common.sh"
command -v tmux >/dev/null || skip "terminal e2e" "tmux is not installed (apt-get install tmux)"

# cursor column, row, whether it is shown, whether the alternate screen is on.
pane_state() {
	tm display-message -p -t e2e '#{cursor_x} #{cursor_y} #{cursor_flag} #{alternate_on}'
}

pane_is_blank_of_colour() {
	! pane_has_colour
}

main_screen_back() {
	[ "$(tm display-message -p -t e2e '#{cursor_flag} #{alternate_on}')" = "1 0" ]
}

# Picture cells: a background colour other than black, in 256 colours or 24-bit.
pane_has_colour() {
	tm capture-pane -p -e -t e2e \
		| grep -qE '[[;]48;(5;(1[7-9]|[2-9][0-9]|[12][0-9][0-9])|2;([1-9][0-9]*;[0-9]+;[0-9]+|[0-9]+;[1-9][0-9]*;[0-9]+|[0-9]+;[0-9]+;[1-9][0-9]*))m'
}

# What the pane must show: the lines of a text screen at row $1, column $2, blank elsewhere
# (capture-pane drops trailing spaces).
expected_screen() {
	local top=$1 left=$2
	shift 2
	local lines=("$@") row pad
	pad=$(printf '%*s' "$left" '')
	for ((row = 0; row < height; ++row)); do
		local i=$((row - top))
		if ((i >= 0 && i < ${#lines[@]})) && [ -n "${lines[i]}" ]; then
			printf '%s%s\n' "$pad" "${lines[i]}"
		else
			printf '\n'
		fi
	done
}

# The host's own lines over the picture (the warning of flashing colours until the graphics,
# the hint of F1 in the first seconds) are not the text screen's: they are left out of the
# comparison, and the opening text must have the warning.
host_lines='^ *(Warning: this show flashes.*|[a-z ,]*(seizures|epilepsy)[a-z ,.]*|F1: keys) ?$'
check_screen() {
	local name=$1
	shift
	expected_screen "$top" "$left" "$@" >"$work/want"
	tm capture-pane -p -t e2e >"$work/got"
	if [ "$name" = opening ]; then
		grep -q "^ *Warning: this show flashes" "$work/got" || fail "no warning of flashing colours under the opening text"
	fi
	sed -i -E "s/$host_lines//" "$work/got"
	diff -u "$work/want" "$work/got" >&2 || fail "the $name text is not as it should be"
}

opening=(
	"Hi there and welcome to this decidedly belated VGA programming tutorial"
	"This tutorial concerns it's self with the VGA palette."
	""
	"This program illustrates several palette manipulations."
	"Have fun......"
)
closing=(
	"Now that certainly looks much nicer than anything we've done so far :)"
	""
	"Keep an eye out for tutorial IV which will focus on drawing filled polygons"
	""
	"Happy coding......"
	""
	"By the palette-show authors - reach them through the project's README"
)

type_line() {
	tm send-keys -t e2e -l "$1"
	tm send-keys -t e2e Enter
}

# The shell's terminal settings into the file $1, whole once it is there.
save_stty() {
	rm -f "$work/$1"
	type_line "stty -g >$work/$1.tmp; mv $work/$1.tmp $work/$1"
	wait_for 30 test -s "$work/$1" || fail "stty did not run"
}

# After the command $1 ends: its status and the terminal's settings go to files.
and_collect() {
	echo "$1; echo \$? >$work/status.tmp; stty -g >$work/stty.after; mv $work/status.tmp $work/status"
}

# Starts palette-show with the arguments given, in the pane's shell.
start_show() {
	rm -f "$work/status" "$work/stty.after" "$work/stderr"
	type_line "$(and_collect "$exe $* 2>$work/stderr")"
	wait_for 60 pane_shows "Have fun......" || fail "no opening text"
}

# Waits for the run to end with status $1 and checks the terminal is as it was.
check_ended() {
	wait_for 60 test -f "$work/status" || fail "palette-show did not end"
	[ "$(cat "$work/status")" = "$1" ] || fail "exit status $(cat "$work/status"), not $1"
	wait_for 20 main_screen_back || fail "not back on the main screen with the cursor shown: $(pane_state)"
	cmp -s "$work/stty.before" "$work/stty.after" || fail "the terminal's settings were not put back"
	wait_for 20 pane_shows "palette-show" || fail "the shell's screen did not come back"
}

start_show_in_graphics() {
	start_show "$@"
	tm send-keys -t e2e Enter
	wait_for 60 pane_has_colour || fail "no coloured cells after Enter"
}

run_at_size() {
	local width=$1 colours=$2
	height=$3
	where="${width}x${height}, $colours"
	socket="$work/tmux-$width"
	start_tmux "$width" "$height"
	save_stty stty.before
	top=$(((height - 25) / 2))
	left=$(((width - 80) / 2))

	# A whole show: the texts, the cursor where the program's is, colour, the status.
	start_show --terminal --colors "$colours"
	check_screen opening "${opening[@]}"
	[ "$(pane_state)" = "$((left + 14)) $((top + 4)) 1 1" ] \
		|| fail "cursor, shown, alternate screen: $(pane_state), not at the end of 'Have fun......'"
	tm send-keys -t e2e Enter
	wait_for 60 pane_has_colour || fail "no coloured cells during the show"
	[ "$(pane_state | cut -d' ' -f3-)" = "0 1" ] || fail "the cursor is shown during the show: $(pane_state)"
	# The first Space ends the grey fade-in, and the cross-fade to blue begins; the second
	# ends the blue cycling.
	tm send-keys -t e2e Space
	wait_for 60 pane_has_strong_colour || fail "no blue after the first Space"
	tm send-keys -t e2e Space
	wait_for 60 pane_shows "Happy coding......" || fail "no closing text"
	wait_for 20 pane_shows "README" || fail "the closing text is not complete"
	check_screen closing "${closing[@]}"
	[ "$(pane_state)" = "$((left + 70)) $((top + 6)) 1 1" ] || fail "cursor after the closing text: $(pane_state)"
	tm send-keys -t e2e x
	check_ended 120
	[ ! -s "$work/stderr" ] || fail "messages after a normal end"

	# Ctrl-C during the show, with the terminal front end chosen for want of a display.
	start_show_in_graphics
	tm send-keys -t e2e C-c
	check_ended 130
	grep -q "Ctrl-C" "$work/stderr" || fail "no word of the break"

	# Keys a person can press that are no terminal's key sequence: Esc [ and Enter (Alt-[ and
	# Enter) at the opening screen, then Ctrl-C; SS3 with a modifier of ten digits, then Ctrl-C.
	# Each time the keys still count and the break ends the run.
	# The keys count when the show leaves the opening screen for its graphics.
	start_show --terminal
	tm send-keys -t e2e -H 1b 5b 0d
	wait_for 60 pane_has_colour || fail "Alt-[ and Enter did not reach the show"
	tm send-keys -t e2e -H 03
	check_ended 130
	start_show --terminal
	tm send-keys -t e2e -H 1b 4f 31 31 31 31 31 31 31 31 31 31 41
	wait_for 60 pane_has_colour || fail "the key of SS3 with ten digits did not reach the show"
	tm send-keys -t e2e -H 03
	check_ended 130

	# Ctrl-Z suspends with the terminal put back, fg takes the show up again, SIGTERM ends it,
	# the trace of the run written and no temporary file left.
	# (The shell would go on with a list after a stopped job: the status is fg's.)
	rm -rf "$work/status" "$work/stty.after" "$work/stderr" "$work/traced"
	mkdir "$work/traced"
	type_line "sh -c 'echo \$\$ >$work/pid; exec \"\$0\" --terminal --trace $work/traced/trace 2>$work/stderr' $exe"
	wait_for 60 pane_shows "Have fun......" || fail "no opening text"
	tm send-keys -t e2e Enter
	wait_for 60 pane_has_colour || fail "no coloured cells after Enter"
	tm send-keys -t e2e C-z
	wait_for 60 pane_shows "Stopped" || fail "Ctrl-Z did not suspend"
	wait_for 20 main_screen_back || fail "suspended, but not on the main screen: $(pane_state)"
	save_stty stty.stopped
	cmp -s "$work/stty.before" "$work/stty.stopped" || fail "suspended with the terminal still raw: $(cat "$work/stty.stopped"), not $(cat "$work/stty.before")"
	type_line "$(and_collect fg)"
	wait_for 60 pane_has_colour || fail "fg did not bring the picture back"
	[ "$(pane_state | cut -d' ' -f4)" = "1" ] || fail "resumed off the alternate screen"
	kill -TERM "$(cat "$work/pid")"
	check_ended 143
	[ "$(ls -A "$work/traced")" = trace ] || fail "after SIGTERM the trace folder holds: $(ls -A "$work/traced")"
	grep -q '"event":"exit"' "$work/traced/trace" || fail "the trace of the run ended by SIGTERM is not whole"

	# Resized mid-show, smaller and back: the picture is laid out afresh each time, below the
	# minimum size a message stands in for it; then SIGHUP ends the run with the terminal
	# put back.
	if [ "$width" = 80 ]; then
		rm -f "$work/status" "$work/stty.after" "$work/stderr"
		type_line "$(and_collect "sh -c 'echo \$\$ >$work/pid; exec \"\$0\" --terminal 2>$work/stderr' $exe")"
		wait_for 60 pane_shows "Have fun......" || fail "no opening text"
		tm send-keys -t e2e Enter
		wait_for 60 pane_has_colour || fail "no coloured cells after Enter"
		tm resize-window -t e2e -x 12 -y 4
		wait_for 60 pane_is_blank_of_colour || fail "a picture still drawn in a 12x4 terminal"
		tm resize-window -t e2e -x 100 -y 30
		wait_for 60 pane_has_colour || fail "no picture after growing to 100x30"
		kill -HUP "$(cat "$work/pid")"
		check_ended 129
		tm resize-window -t e2e -x "$width" -y "$height"
	fi

	tm kill-server
}

# The commonest terminal, 80 x 24: the text screens show the rows that hold their text, and
# the closing text stays on the terminal's own screen after the end, as DOS leaves it.
at_80x24() {
	height=24
	where="80x24"
	socket="$work/tmux-80x24"
	start_tmux 80 24
	save_stty stty.before
	top=0
	left=0
	start_show --terminal
	check_screen opening "${opening[@]}"
	tm send-keys -t e2e Enter
	wait_for 60 pane_has_colour || fail "no coloured cells during the show"
	tm send-keys -t e2e Space
	wait_for 60 pane_has_strong_colour || fail "no blue after the first Space"
	tm send-keys -t e2e Space
	wait_for 60 pane_shows "README" || fail "no closing text"
	check_screen closing "${closing[@]}"
	tm send-keys -t e2e x
	check_ended 120
	local line
	for line in "Happy coding......" "By the palette-show authors - reach them through the project's README"; do
		tm capture-pane -p -t e2e | grep -qxF -- "$line" || fail "the main screen does not keep '$line'"
	done

	# A display that does not work: the terminal takes over, and what the display libraries
	# said while the window failed never shows on it. (The display libraries keep memory to
	# the end, as the window tests note for leak checking.)
	# (A display number no X server of this machine holds: other tests may run one on :77.)
	local broken=77
	while [ -e "/tmp/.X11-unix/X$broken" ] || [ -e "/tmp/.X$broken-lock" ]; do
		broken=$((broken + 1))
	done
	rm -f "$work/status" "$work/stty.after"
	type_line "clear; $(and_collect "env -u XDG_RUNTIME_DIR DISPLAY=:$broken ASAN_OPTIONS=detect_leaks=0 $exe")"
	wait_for 60 pane_shows "Have fun......" || fail "no opening text with a broken display"
	tm send-keys -t e2e C-c
	check_ended 130
	! tm capture-pane -p -t e2e | grep -q "XDG_RUNTIME_DIR" || fail "a library's message reached the terminal"

	# A recording in the terminal: a scripted run recorded there holds the very frames the
	# headless run of the same keys records, byte for byte, and says so once the terminal is
	# put back.
	local keys="Enter@1 Space@3 Space@5 x@8"
	rm -f "$work/status" "$work/stty.after" "$work/stderr"
	type_line "clear; $(and_collect "$exe --terminal --keys '$keys' --record $work/terminal.apng 2>$work/stderr")"
	check_ended 120
	grep -q "^palette-show: recorded $work/terminal.apng: " "$work/stderr" || fail "no word of the terminal's recording"
	local status=0
	"$exe" --headless --keys "$keys" --record "$work/headless.apng" >/dev/null 2>&1 || status=$?
	[ "$status" = 120 ] || fail "the headless recording gave status $status"
	cmp -s "$work/terminal.apng" "$work/headless.apng" || fail "the terminal's recording differs from the headless one"
	tm kill-server
}

run_at_size 80 256 25
run_at_size 160 24bit 50
at_80x24
echo "terminal e2e: passed"
