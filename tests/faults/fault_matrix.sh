#!/usr/bin/env bash
# The fault matrix: each row runs palette-show into one fault and checks its exit status, what
# it printed and the state it left. Prints the table as Markdown; fails if any row fails.
#
#   fault_matrix.sh PALETTE_SHOW_EXECUTABLE
set -uo pipefail
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

echo "| Fault | Expected | Got | |"
echo "|---|---|---|---|"

# row NAME EXPECTED GOT: one line of the table.
row() {
	local mark="pass"
	if [ "$2" != "$3" ]; then
		mark="FAIL"
		failures=$((failures + 1))
	fi
	echo "| $1 | $2 | $3 | $mark |"
}

# Runs a headless show with a key script; sets status, out (stdout file) and trace.
show() {
	local keys=$1
	shift
	"$exe" --headless --keys "$keys" --trace "$work/trace" "$@" >"$work/out" 2>"$work/err" </dev/null
	status=$?
}

last_mode() { grep '"event":"mode"' "$work/trace" | tail -n 1 | sed 's/.*"mode":\([0-9]*\).*/\1/'; }
dropped() { grep -c '"event":"key_dropped"' "$work/trace"; }
ends_with_break() { [ "$(tail -c 4 "$work/out" | od -An -c | tr -d ' ')" = '^C\r\n' ] && echo yes || echo no; }

# Phases of a show typed with Enter@1 a@2 b@3 x@9: the opening screen until 1 s, the fade-in
# until 2 s, the reverse cycling until 3 s, the unpaced phases until about 4.6 s, then the
# closing screen.
phases=("opening screen:0.5" "fade-in:1.5" "reverse cycling:2.5" "cross-fade, forward, fade-out:3.6" "closing screen:6")

for brk in Ctrl-C Ctrl-Break; do
	for phase in "${phases[@]}"; do
		name=${phase%%:*}
		at=${phase##*:}
		keys="Enter@1 a@2 b@3 x@9"
		case $name in
		"opening screen") keys="$brk@$at" ;;
		"fade-in") keys="Enter@1 $brk@$at" ;;
		"reverse cycling") keys="Enter@1 a@2 $brk@$at" ;;
		*) keys="Enter@1 a@2 b@3 $brk@$at x@9" ;;
		esac
		show "$keys"
		# Nothing looks at the keyboard in the unpaced phases: Ctrl-C waits in the buffer behind
		# the key that ended the cycling and the closing screen sees it; Ctrl-Break empties the
		# buffer and raises the break flag, which the key read right after the fade-out sees.
		mode=3
		case $name in
		"fade-in" | "reverse cycling") mode=19 ;;
		"cross-fade, forward, fade-out") [ $brk = Ctrl-Break ] && mode=19 ;;
		esac
		row "$brk in the $name" "130, ^C, mode $mode" "$status, $([ "$(ends_with_break)" = yes ] && echo ^C || echo no ^C), mode $(last_mode)"
	done
done

# A flood of 40 presses at one moment of each phase: 15 fit in the BIOS buffer, the rest are
# dropped, and the waiting ones end the key phases at once.
flood() { local k=$1 at=$2 s="" i; for i in $(seq 40); do s+="$k@$at "; done; echo "$s"; }
show "$(flood z 0.5)"
row "40 keys at the opening screen" "122, 25 dropped" "$status, $(dropped) dropped"
show "Enter@1 $(flood z 1.5)"
row "40 keys in the fade-in" "122, 25 dropped" "$status, $(dropped) dropped"
show "Enter@1 a@2 $(flood z 2.5)"
row "40 keys in the reverse cycling" "122, 25 dropped" "$status, $(dropped) dropped"
show "Enter@1 a@2 b@3 $(flood z 3.6)"
row "40 keys in the unpaced phases (one place taken by the key that ended the cycling)" "122, 26 dropped" "$status, $(dropped) dropped"
show "Enter@1 a@2 b@3 $(flood z 6)"
row "40 keys at the closing screen" "122, 25 dropped" "$status, $(dropped) dropped"

# Extended keys at every key point: two codes each, the second one waiting for the next read.
show "Up@1 a@3 x@9"
row "extended key at the opening screen (its scan code skips the fade-in)" "120, 0 fade-in uploads" \
	"$status, $(awk '/"mode":19/ { on = 1; next } on && /dac_write/ { n++ } on && /key_read/ { print n - 256 - 32768; exit }' "$work/trace") fade-in uploads"
show "Enter@1 Down@2 x@9"
row "extended key ending the fade-in (its scan code skips the reverse cycling)" "120" "$status"
show "Enter@1 a@2 F5@3"
row "extended key ending the reverse cycling (its scan code ends the closing screen)" "63" "$status"
show "Enter@1 a@2 b@3 F12@6"
row "extended key at the closing screen (the program returns its first code)" "0" "$status"

# Standard output gone.
show "Enter@1 a@2 b@3 x@5"
"$exe" --headless --keys "Enter@1 a@2 b@3 x@5" 2>"$work/err" | head -c 10 >/dev/null
row "standard output a broken pipe" "120" "${PIPESTATUS[0]}"
"$exe" --headless --keys "Enter@1 a@2 b@3 x@5" >&- 2>"$work/err"
row "standard output closed" "120" "$?"

# Files that cannot be written.
show "Enter@1 a@2 b@3 x@5" --screenshot "1.5:/proc/palette-show.png"
row "screenshot into an unwritable place (the show runs on)" "1, 1 message, show ran" "$status, $(grep -c 'cannot write' "$work/err") message, $(grep -q 'Happy coding' "$work/out" && echo show ran || echo show cut)"
"$exe" --headless --keys "Enter@1" --trace /proc/nowhere/trace >/dev/null 2>"$work/err"
row "trace into an unwritable place (nothing runs)" "1, 1 message" "$?, $(grep -c 'cannot write' "$work/err") message"

show "Enter@1 a@2 b@3 x@5" --record "/proc/palette-show.gif"
row "recording into an unwritable place" "1, 1 message, no file" "$status, $(grep -c 'cannot write' "$work/err") message, $([ -e /proc/palette-show.gif ] && echo a file || echo no file)"
# A full disk: a 64 KiB file system of our own, where the machine lets us make one.
mkdir -p "$work/small"
if mount -t tmpfs -o size=64k tmpfs "$work/small" 2>/dev/null; then
	show "Enter@1 a@2 b@3 x@5" --record "$work/small/show.gif"
	row "recording onto a full disk" "1, 1 message, nothing left" \
		"$status, $(grep -c 'No space left' "$work/err") message, $([ -z "$(ls -A "$work/small")" ] && echo nothing left || echo files left)"
	umount "$work/small"
else
	echo "| recording onto a full disk | (needs a tmpfs mount; not possible here) | | skipped |"
fi

# Times with leading zeros are times.
"$exe" --headless --keys "Enter@1 a@2 b@3" --max-seconds 00000001 >"$work/out" 2>"$work/err" </dev/null
row "--max-seconds 00000001 (leading zeros)" "3, the limit is 1 s" \
	"$?, $(grep -q -- '--max-seconds 1.000000' "$work/err" && echo the limit is 1 s || echo "$(head -c 80 "$work/err")")"
show "Enter@00000001 a@0002 b@03.0 x@000005"
row "key script times with leading zeros" "120" "$status"
rm -f "$work/part.gif"
show "Enter@1 a@2 b@3 x@5" --record "$work/part.gif" --record-from 00000001.5 --record-to 0002
row "--record-from 00000001.5" "120, recorded" "$status, $([ -s "$work/part.gif" ] && echo recorded || echo nothing)"

# What the user typed is echoed escaped: no control byte of an argument reaches the terminal.
# control_bytes: the lines of stderr with a byte below 20h or 7Fh.
control_bytes() { LC_ALL=C grep -c '[[:cntrl:]]' "$work/err"; }
"$exe" --headless --keys $'\e]0;pwned\a@1' >"$work/out" 2>"$work/err" </dev/null
row "a key script that retitles the terminal" "2, escaped, 0 raw" \
	"$?, $(grep -qF '\x1b]0;pwned\x07' "$work/err" && echo escaped || echo not escaped), $(control_bytes) raw"
"$exe" $'--\e[2J' >"$work/out" 2>"$work/err" </dev/null
row "an unknown option that clears the screen" "2, escaped, 0 raw" \
	"$?, $(grep -qF '\x1b[2J' "$work/err" && echo escaped || echo not escaped), $(control_bytes) raw"
show "Enter@1 a@2 b@3 x@5" --screenshot $'1.5:/proc/\e]0;pwned\a.png'
row "an unwritable file name with control bytes" "1, escaped, 0 raw" \
	"$status, $(grep -qF 'cannot write /proc/\x1b]0;pwned\x07.png' "$work/err" && echo escaped || echo not escaped), $(control_bytes) raw"

# No display and no terminal.
env -u DISPLAY -u WAYLAND_DISPLAY "$exe" </dev/null >"$work/out" 2>"$work/err"
row "no display and no terminal" "2, names --headless" "$?, $(grep -q -- '--headless' "$work/err" && echo names --headless || echo no hint)"

echo
if [ "$failures" -gt 0 ]; then
	echo "fault matrix: $failures rows failed" >&2
	exit 1
fi
echo "fault matrix: every row passed" >&2
