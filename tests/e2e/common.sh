# Shared by the end-to-end scripts: a folder and a failure report of their own, waiting on
# what the screen shows, and a display of their own. A script that does not start with
# begin_test defines fail() itself and keeps its files in $work.

# Starts the test: its files in a new folder, $work, removed when the script ends, when the
# program in $app and the display in $xvfb are ended too if they still run; and fail(), which
# ends the script with status 1 saying, after the test's name, what went wrong, how the
# program ended, what it wrote to $work/stderr, and how the display is. A script with more to
# end defines cleanup() again, calling end_test; one with more to say defines fail() again.
begin_test() { # the test's name, as its messages start
	test_name=$1
	work=$(mktemp -d)
	app=""
	xvfb=""
	cleanup() { end_test; }
	trap cleanup EXIT
	fail() {
		echo "$test_name: $*" >&2
		describe_app
		[ -f "$work/stderr" ] && sed 's/^/  palette-show: /' "$work/stderr" >&2
		describe_xvfb
		exit 1
	}
}
end_test() {
	[ -n "$app" ] && kill "$app" 2>/dev/null || true
	[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
	rm -rf "$work"
}

# Ends a test that cannot run here with status 77 (CTest's skip) and why; with
# PALETTE_SHOW_E2E_REQUIRED=1 (as CI sets it, having installed everything) a test that cannot
# run fails instead.
skip() { # the test's name, why
	if [ "${PALETTE_SHOW_E2E_REQUIRED:-}" = 1 ]; then
		echo "$1: cannot run: $2 (and PALETTE_SHOW_E2E_REQUIRED=1)" >&2
		exit 1
	fi
	echo "$1: skipped: $2" >&2
	exit 77
}

# Fails unless every program named is on PATH, saying which is missing and its package.
require_tools() { # program:package ...
	local tool
	for tool in "$@"; do
		command -v "${tool%%:*}" >/dev/null || fail "${tool%%:*} is not installed (apt-get install ${tool#*:})"
	done
}

# A FIFO $1 that a reader in the background copies into the file $2 as the lines come: a
# trace written to it can be read while the run goes on, where a trace file is put in place
# only when the run ends.
trace_fifo() {
	mkfifo "$1" || return 1
	timeout 900 cat "$1" >"$2" &
	trace_reader=$!
}

# Whether the trace $1 has reached $3 emulated seconds after its first event that matches
# the pattern $2 (an awk regular expression), e.g. a key read or a mode set.
traced_after() {
	awk -F'[:,]' -v pattern="$2" -v later="$3" '
		$0 ~ pattern && at == "" { at = $2 }
		at != "" && $2 - at >= later { found = 1; exit }
		END { exit !found }' "$1" 2>/dev/null
}

# Whether the trace $1 has reached emulated time $2 s. The trace is written in large pieces,
# so it says where the run was a few frames ago in the graphics, where every frame writes the
# DAC, and minutes ago on a text screen, where a frame writes a line.
traced_to() {
	tail -c 65536 "$1" 2>/dev/null | awk -F'[:,]' -v t="$2" '/^\{"t":.*\}$/ && $2 >= t { found = 1 } END { exit !found }'
}

# Waits up to $1 seconds for the command in the other arguments to succeed.
wait_for() {
	local limit=$1
	shift
	local deadline=$((SECONDS + limit))
	until "$@"; do
		[ $SECONDS -lt $deadline ] || return 1
		sleep 0.2
	done
}

# Starts Xvfb on a free display, which it picks itself and reports once it is ready; sets
# DISPLAY, and xvfb to its process for the script's cleanup.
#
# -noreset: by default an X server resets when its last client leaves, and a client whose
# connection is accepted in the same wake-up as that last disconnection is dropped by the
# reset. The scripts poll with short-lived xdotool and import clients while the program
# connects, so without it the program's XOpenDisplay fails now and then (about 1 in 100
# connections when six clients come and go at once).
start_xvfb() {
	require_tools Xvfb:xvfb xdpyinfo:x11-utils
	Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
	xvfb=$!
	if ! wait_for 30 test -s "$work/display"; then
		local status="it runs, but named no display in 30 s"
		kill -0 "$xvfb" 2>/dev/null || { status=0; wait "$xvfb" || status=$?; status="it ended with status $status"; }
		# The script's fail() shows what Xvfb said (describe_xvfb).
		fail "Xvfb did not start: $status"
	fi
	export DISPLAY=":$(tr -d '\n' <"$work/display")"
	wait_for 30 xdpyinfo >/dev/null 2>&1 || fail "Xvfb does not answer on $DISPLAY: $(xdpyinfo 2>&1 | head -n 2 | tr '\n' ' ')"
}

# For a failure's report: how the program in $app ended, if it has.
describe_app() {
	if [ -n "${app:-}" ] && ! kill -0 "$app" 2>/dev/null; then
		local status=0
		wait "$app" || status=$?
		echo "  palette-show ended with status $status" >&2
	fi
	return 0
}

# For a failure's report: whether the display is still there, and what it said.
describe_xvfb() {
	if [ -n "${xvfb:-}" ]; then
		kill -0 "$xvfb" 2>/dev/null && echo "  Xvfb on $DISPLAY is running" >&2 || echo "  Xvfb on $DISPLAY has ended" >&2
		[ -s "$work/xvfb.log" ] && tail -n 20 "$work/xvfb.log" | sed 's/^/  Xvfb: /' >&2
	fi
	return 0
}

# A window's width, and its picture as PNG; both fail for no window. (Given an empty id,
# xwininfo and import would wait for a mouse click.)
window_width() {
	[ -n "$1" ] || return 1
	xwininfo -id "$1" 2>/dev/null | awk '/Width:/ { print $2 }'
}
capture_window() {
	[ -n "$1" ] || return 1
	import -window "$1" "png:$2" 2>/dev/null
}

# A picture's largest saturation and its brightest grey, in 0..1.
saturation() {
	convert "$1" -colorspace HSL -channel G -separate +channel -format '%[fx:maxima]' info:
}
brightness() {
	convert "$1" -colorspace Gray -format '%[fx:maxima]' info:
}
# Whether the picture is colourful, and whether it has anything but black in it, as capture()
# (which the script defines) takes it into $work/shot.png.
colourful() {
	capture || return 1
	awk -v s="$(saturation "$work/shot.png")" 'BEGIN { exit !(s > 0.5) }'
}
lit() {
	capture || return 1
	awk -v m="$(brightness "$work/shot.png")" 'BEGIN { exit !(m > 0.2) }'
}

# Ends the script when process $1 (named $2) has ended: nothing more will appear on screen.
require_running() {
	kill -0 "$1" 2>/dev/null || fail "$2 ended before the screen showed what was awaited"
}

# Presses the key that ends the program. The program may end, and its window go, between the
# key's press and its release; xdotool then stops at the window's absence without releasing
# the key, which stays held on the display and auto-repeats into the next program's window.
# So the key is released again, whatever happened.
press_last_key() {
	xdotool key --window "$(window_id)" "$1" 2>/dev/null || true
	xdotool keyup "$1" 2>/dev/null || true
}

# tmux on a server of the script's own, whose socket is $socket; the session is e2e.
tm() {
	tmux -S "$socket" "$@"
}
pane_shows() {
	tm capture-pane -p -t e2e | grep -qF -- "$1"
}
# Whether a cell of the pane has a strong colour behind it, as the show's blue and fire
# palettes give and its grey fade-in never does: 24-bit levels 128 or more apart, or levels of
# the 256-colour cube two or more steps apart.
pane_has_strong_colour() {
	tm capture-pane -p -e -t e2e | grep -oE '[[;]48;(5;[0-9]+|2;[0-9]+;[0-9]+;[0-9]+)m' | cut -c2- | awk -F';' '
		$2 == 5 { n = $3 + 0; if (n < 16 || n > 231) next; n -= 16; r = int(n / 36); g = int(n / 6) % 6; b = n % 6; apart = 2 }
		$2 == 2 { r = $3 + 0; g = $4 + 0; b = $5 + 0; apart = 128 }
		{
			high = r > g ? r : g; high = b > high ? b : high
			low = r < g ? r : g; low = b < low ? b : low
			# Read to the end: under pipefail, a reader leaving early fails the pipe.
			if (high - low >= apart) found = 1
		}
		END { exit !found }'
}
pane_size_is() {
	[ "$(tm display-message -p -t e2e '#{pane_width}x#{pane_height}')" = "$1" ]
}

# For a failure's report: what the pane shows, and what palette-show wrote to $work/stderr.
describe_pane() {
	echo "--- the pane:" >&2
	tm capture-pane -p -t e2e >&2 2>/dev/null || true
	[ -s "$work/stderr" ] && sed 's/^/  palette-show: /' "$work/stderr" >&2
	return 0
}

# Starts the tmux server and its session, of the size given, running a plain shell without a
# display, and waits for the pane to have that size and the shell's prompt. When tmux cannot
# start (it may say no more than "server exited unexpectedly"), fails with what it said, what
# the machine lacks that it needs, and the end of the server's own log.
start_tmux() { # width, height
	if ! tm -f /dev/null new-session -d -s e2e -x "$1" -y "$2" \
		"env -u DISPLAY -u WAYLAND_DISPLAY PS1='$ ' bash --norc --noprofile" \; set -g status off 2>"$work/tmux.err"; then
		local why
		why="tmux said: $(tr '\n' ' ' <"$work/tmux.err")"
		[ -c /dev/null ] || why+="; /dev/null is not a character device"
		[ -c /dev/ptmx ] || why+="; there is no /dev/ptmx for the pane's terminal"
		grep -q ' /dev/pts ' /proc/mounts || why+="; /dev/pts is not mounted"
		[ -w "$(dirname "$socket")" ] || why+="; the socket's folder cannot be written"
		# Once more with -vv, which writes the client's and the server's logs to the current
		# folder.
		mkdir -p "$work/tmux-log"
		(cd "$work/tmux-log" && tmux -vv -S "$socket" -f /dev/null new-session -d true) >/dev/null 2>&1 || true
		tm kill-server >/dev/null 2>&1 || true
		local log
		for log in "$work"/tmux-log/tmux-server-*.log; do
			if [ -f "$log" ]; then
				why+="; the server's log ends: $(tail -n 3 "$log" | tr '\n' ' ')"
			fi
		done
		fail "tmux could not start: $why"
	fi
	wait_for 30 pane_size_is "$1x$2" || fail "the pane is not $1x$2"
	wait_for 30 pane_shows '$' || fail "no shell prompt"
}
