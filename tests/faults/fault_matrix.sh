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

# Files that cannot be written: found before anything runs, and nothing touched.
show "Enter@1 a@2 b@3 x@5" --screenshot "1.5:/proc/palette-show.png"
row "screenshot into an unwritable place (nothing runs)" "2, 1 message, nothing ran" "$status, $(grep -c 'cannot write' "$work/err") message, $([ -s "$work/out" ] && echo show ran || echo nothing ran)"
"$exe" --headless --keys "Enter@1" --trace /proc/nowhere/trace >/dev/null 2>"$work/err"
row "trace into an unwritable place (nothing runs)" "2, 1 message" "$?, $(grep -c 'cannot write' "$work/err") message"

show "Enter@1 a@2 b@3 x@5" --record "/proc/palette-show.gif"
row "recording into an unwritable place" "2, 1 message, no file" "$status, $(grep -c 'cannot write' "$work/err") message, $([ -e /proc/palette-show.gif ] && echo a file || echo no file)"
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
	"$?, $(grep -q -- '--max-seconds 1 ' "$work/err" && echo the limit is 1 s || echo "$(head -c 80 "$work/err")")"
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
row "an unwritable file name with control bytes" "2, escaped, 0 raw" \
	"$status, $(grep -qF 'cannot write /proc/\x1b]0;pwned\x07.png' "$work/err" && echo escaped || echo not escaped), $(control_bytes) raw"

# The files a run writes, attacked: each row in a folder of its own under $work.
fresh() { rm -rf "$work/f"; mkdir "$work/f"; }
# Files in the row's folder other than those named.
leftovers() { local n; n=$(find "$work/f" -mindepth 1 $(printf -- '-not -name %s ' "$@") | wc -l); [ "$n" = 0 ] && echo "nothing left" || echo "$n files left"; }
holds() { [ "$(tr -d '\0' <"$1")" = "$2" ] && echo yes || echo no; }
is_png() { [ "$(head -c 4 "$1" 2>/dev/null | od -An -c | tr -d ' ')" = '211PNG' ] && echo PNG || echo "no PNG"; }
kind() { if [ -L "$1" ]; then echo link; elif [ -p "$1" ]; then echo FIFO; elif [ -f "$1" ]; then echo file; else echo none; fi; }
keys="Enter@1 a@2 b@3 x@5"

# A FIFO is streamed into, never replaced (with a reader at the other end, which is given up
# on if nothing ever opens the FIFO).
fresh
mkfifo "$work/f/shot.png"
cat "$work/f/shot.png" >"$work/f/read" &
reader=$!
"$exe" --headless --keys "$keys" --screenshot "1.5:$work/f/shot.png" >/dev/null 2>"$work/err"
status=$?
for _ in $(seq 50); do kill -0 $reader 2>/dev/null || break; sleep 0.1; done
kill $reader 2>/dev/null; wait $reader 2>/dev/null
row "screenshot into a FIFO" "120, FIFO, PNG read" "$status, $(kind "$work/f/shot.png"), $(is_png "$work/f/read") read"

# Standard output as the recording, through a link of our own as /dev/stdout is one: the
# raw video streams into the pipe with no console text in it.
fresh
ln -s /proc/self/fd/1 "$work/f/stdout.y4m"
bytes=$("$exe" --headless --keys "$keys" --record "$work/f/stdout.y4m" --record-from 1.2 --record-to 1.3 2>"$work/err" | wc -c)
row "recording into standard output, a pipe" "6144112 bytes piped, link kept" "$bytes bytes piped, $([ -L "$work/f/stdout.y4m" ] && echo link kept || echo link replaced)"

# Another user plants a link where a writer with a predictable temporary would write: the
# name with this process's id (exec keeps the shell's).
fresh
echo precious >"$work/f/victim"
sh -c 'ln -s "$1/victim" "$1/shot.png.part-$$"; exec "$2" --headless --keys "$3" --screenshot "1.5:$1/shot.png"' \
	_ "$work/f" "$exe" "$keys" >/dev/null 2>"$work/err"
status=$?
row "screenshot with a link planted as its temporary" "120, victim untouched, PNG" \
	"$status, $([ "$(holds "$work/f/victim" precious)" = yes ] && echo victim untouched || echo victim overwritten), $(is_png "$work/f/shot.png")"

# A link as the name is followed, the same for every output: the file it names is written.
fresh
for name in trace shot.png show.gif; do : >"$work/f/real-$name"; ln -s "real-$name" "$work/f/$name"; done
"$exe" --headless --keys "$keys" --trace "$work/f/trace" --screenshot "1.5:$work/f/shot.png" \
	--record "$work/f/show.gif" --record-to 1.3 >/dev/null 2>"$work/err"
status=$?
row "trace, screenshot and recording through links" "120, link link link, written" \
	"$status, $(kind "$work/f/trace") $(kind "$work/f/shot.png") $(kind "$work/f/show.gif"), $([ -s "$work/f/real-trace" ] && [ -s "$work/f/real-shot.png" ] && [ -s "$work/f/real-show.gif" ] && echo written || echo not written)"

# Two outputs of one name: refused before the run, nothing written.
fresh
show "$keys" --screenshot "4:$work/f/same.png" --record "$work/f/same.png"
row "screenshot and recording of one name" "2, 1 message, nothing written" \
	"$status, $(grep -c 'name one file' "$work/err") message, $([ -e "$work/f/same.png" ] && echo written || echo nothing written)"
fresh
echo old >"$work/f/s.png"
"$exe" --headless --keys "$keys" --trace "$work/f/s.png" --screenshot "4:$work/f/s.png" >/dev/null 2>"$work/err"
row "trace and screenshot of one name" "2, 1 message, old file kept" \
	"$?, $(grep -c 'name one file' "$work/err") message, $([ "$(holds "$work/f/s.png" old)" = yes ] && echo old file kept || echo old file lost)"

# The longest names a folder takes.
fresh
long=$(printf 'n%.0s' $(seq 251)).png
"$exe" --headless --keys "$keys" --screenshot "1.5:$work/f/$long" >/dev/null 2>"$work/err"
row "screenshot of a 255-byte name" "120, PNG" "$?, $(is_png "$work/f/$long")"

# A trace from before stays as it was when the run cannot start.
fresh
echo old >"$work/f/trace"
"$exe" --headless --keys "$keys" --trace "$work/f/trace" --record "/proc/palette-show/show.gif" >/dev/null 2>"$work/err"
row "trace kept when the recording cannot be made" "2, old trace kept" \
	"$?, $([ "$(holds "$work/f/trace" old)" = yes ] && echo old trace kept || echo trace emptied)"

# Signals in the middle of a long headless recording: the status a shell reports, no
# temporary left, the trace from before kept.
for sig in TERM:143 INT:130 HUP:129 USR1:138 ALRM:142; do
	fresh
	echo old >"$work/f/trace"
	"$exe" --headless --keys Enter@1 --max-seconds 100000 --record "$work/f/long.gif" --trace "$work/f/trace" \
		>/dev/null 2>"$work/err" &
	pid=$!
	for _ in $(seq 100); do [ "$(find "$work/f" -name '*.part*' | wc -l)" = 2 ] && break; sleep 0.1; done
	sleep 0.3
	kill -s "${sig%%:*}" $pid
	# A run that does not end of the signal is given ten seconds.
	for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
	kill -0 $pid 2>/dev/null && kill -KILL $pid
	wait $pid
	status=$?
	row "SIG${sig%%:*} during a headless recording" "${sig##*:}, nothing left, old trace kept" \
		"$status, $(leftovers trace), $([ "$(holds "$work/f/trace" old)" = yes ] && echo old trace kept || echo trace changed)"
done

# The output folder moved while the run writes into it: the files are committed, or their
# temporaries removed, in the folder itself wherever it has gone.
for sig in none TERM; do
	fresh
	rm -rf "$work/moved"
	mkdir "$work/f/out"
	"$exe" --headless --keys "Enter@1 Space@10 Space@20 x@25" --record "$work/f/out/x.gif" --trace "$work/f/out/t" \
		>/dev/null 2>"$work/err" &
	pid=$!
	for _ in $(seq 100); do [ "$(find "$work/f/out" -name '*.part' | wc -l)" = 2 ] && break; sleep 0.05; done
	mv "$work/f/out" "$work/moved"
	[ $sig = none ] || kill -s $sig $pid
	for _ in $(seq 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
	kill -0 $pid 2>/dev/null && kill -KILL $pid
	wait $pid
	status=$?
	if [ $sig = none ]; then
		row "the output folder moved mid-run" "120, t x.gif in it" "$status, $(cd "$work/moved" && LC_ALL=C ls | tr '\n' ' ')in it"
	else
		row "the output folder moved mid-run, then SIGTERM" "143, nothing in it" "$status, $([ -z "$(ls -A "$work/moved")" ] && echo nothing || ls "$work/moved" | tr '\n' ' ') in it"
	fi
done
rm -rf "$work/moved"

# A write that fails part way (a file size limit stands in for a full disk).
fresh
(ulimit -f 16; exec "$exe" --headless --keys "$keys" --dump-vram "$work/f/vram" >/dev/null 2>"$work/err")
row "frame buffer dump onto a full disk" "1, 1 message, nothing left" \
	"$?, $(grep -c 'File too large' "$work/err") message, $([ -z "$(ls -A "$work/f")" ] && echo nothing left || echo files left)"

# Saved keys into a folder that does not exist: said at the start, not after a long live run.
for front in --window --terminal; do
	"$exe" $front --save-keys "$work/f/missing/keys" </dev/null >/dev/null 2>"$work/err"
	row "$front saving keys into a missing folder" "2, names the folder" \
		"$?, $(grep -q "there is no folder $work/f/missing" "$work/err" && echo names the folder || echo no word of the folder)"
done

# A file that cannot be written late in the run: a break's or a wait's status stays.
fresh
show "Ctrl-C@0.5" --screenshot "99:$work/f/late.png"
row "Ctrl-C, and a screenshot after the run's end" "130, 1 message" "$status, $(grep -c 'no frame for' "$work/err") message"
"$exe" --headless --keys "" --max-seconds 1 --screenshot "99:$work/f/late.png" >/dev/null 2>"$work/err"
row "no keys left, and a screenshot after the run's end" "3, 1 message" "$?, $(grep -c 'no frame for' "$work/err") message"

# What surrounds the program. Closed standard streams: the files the run opens must not take
# their descriptors, or the console text goes into them and their messages into each other.
fresh
"$exe" --headless --keys "$keys" --trace "$work/f/trace" >&- 2>"$work/err"
row "standard output closed, with a trace" "120, only JSON lines" \
	"$?, $([ "$(grep -cv '^{' "$work/f/trace")" = 0 ] && echo only JSON lines || echo other text in the trace)"
"$exe" --headless --keys "$keys" --record "$work/f/show.apng" --trace "$work/f/trace" >/dev/null 2>&-
row "standard error closed, with a recording and a trace" "120, no message in them" \
	"$?, $([ "$(cat "$work/f/show.apng" "$work/f/trace" | grep -ac 'palette-show:')" = 0 ] && echo no message in them || echo messages in them)"
# The window with all three closed: the display's connection must not take them either (its
# socket as standard output and error blocked the window for good).
if command -v Xvfb >/dev/null; then
	Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
	xvfb=$!
	for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
	# Under AddressSanitizer without leak reports, as in the window's own tests: SDL's D-Bus
	# connection leaves an allocation behind, which would make the status 1.
	DISPLAY=:$(cat "$work/display") ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
		timeout -s KILL 60 "$exe" --window --keys Enter@1 --max-seconds 3 <&- >&- 2>&-
	status=$?
	row "--window with standard input, output and error closed" "3, ended" "$status, $([ $status = 137 ] && echo hung || echo ended)"
	kill $xvfb 2>/dev/null
	wait $xvfb 2>/dev/null
else
	echo "| --window with standard input, output and error closed | (needs Xvfb) | | skipped |"
fi

# An output FIFO with no reader: the run waits in its open, and one signal (all that timeout
# sends) ends it there with the signal's status and message. Ten seconds more, then SIGKILL.
for output in --record:show.y4m --trace:trace; do
	fresh
	mkfifo "$work/f/${output##*:}"
	timeout --preserve-status -k 10 -s TERM 1 "$exe" --headless --keys "Enter@1 x@2" "${output%%:*}" "$work/f/${output##*:}" \
		>/dev/null 2>"$work/err"
	status=$?
	row "SIGTERM while ${output%%:*} waits for a FIFO's reader" "143, ended by SIGTERM, nothing left" \
		"$status, $(grep -o 'ended by SIGTERM' "$work/err" || echo no message), $(leftovers "${output##*:}")"
done

# The same in the terminal, whose handlers let a wait give way: the open is not taken for a
# failure to write.
if command -v script >/dev/null; then
	fresh
	mkfifo "$work/f/trace" "$work/f/input"
	sleep 60 >"$work/f/input" 2>/dev/null &
	holder=$!
	timeout -s KILL 60 script -qec "timeout --foreground --preserve-status -k 10 -s TERM 1 $exe --terminal --keys 'Enter@1 x@2' --trace $work/f/trace 2>$work/err" \
		/dev/null >/dev/null <"$work/f/input"
	status=$?
	kill $holder 2>/dev/null
	wait $holder 2>/dev/null
	row "SIGTERM while --terminal --trace waits for a FIFO's reader" "143, ended by SIGTERM" \
		"$status, $(grep -o 'ended by SIGTERM' "$work/err" || echo "$(head -c 60 "$work/err")")"
fi

# A reader that opens the FIFO and takes nothing: the run waits in a write, and one signal ends it.
fresh
mkfifo "$work/f/show.y4m"
(exec 3<"$work/f/show.y4m"; sleep 30) &
reader=$!
timeout --preserve-status -k 10 -s TERM 1 "$exe" --headless --keys "Enter@1 x@20" --record "$work/f/show.y4m" \
	>/dev/null 2>"$work/err"
status=$?
kill $reader 2>/dev/null; wait $reader 2>/dev/null
row "SIGTERM while --record waits for its FIFO's reader to read" "143, ended by SIGTERM" \
	"$status, $(grep -o 'ended by SIGTERM' "$work/err" || echo no message)"

# Key scripts too long for one argument (Linux takes at most 128 KiB in one) come from a file,
# or from standard input; a file --save-keys wrote is one as it is.
fresh
{ echo "Enter@1 a@2 b@3 x@5"; for i in $(seq 40000); do echo "z@9.$i"; done; } >"$work/f/long"
"$exe" --headless --keys "$(cat "$work/f/long")" >/dev/null 2>"$work/err"
too_long=$?
"$exe" --headless --keys-file "$work/f/long" >/dev/null 2>"$work/err"
from_file=$?
"$exe" --headless --keys-file - <"$work/f/long" >/dev/null 2>"$work/err"
from_input=$?
row "a script of 40,004 keys ($(wc -c <"$work/f/long") bytes): --keys, --keys-file, --keys-file -" "126, 120, 120" "$too_long, $from_file, $from_input"
if command -v script >/dev/null; then
	# script's input stays open: at its end script would type Ctrl-D into the terminal.
	mkfifo "$work/f/input"
	sleep 60 >"$work/f/input" 2>/dev/null &
	holder=$!
	timeout -s KILL 60 script -qec "$exe --terminal --keys 'Enter@1 a@2 b@3 x@5' --save-keys $work/f/saved" /dev/null \
		>/dev/null <"$work/f/input"
	kill $holder 2>/dev/null
	wait $holder 2>/dev/null
	"$exe" --headless --keys-file "$work/f/saved" --trace "$work/f/replayed" >/dev/null 2>"$work/err"
	status=$?
	show "Enter@1 a@2 b@3 x@5"
	row "--keys-file of what --terminal --save-keys wrote" "120, the same run" \
		"$status, $(cmp -s "$work/trace" "$work/f/replayed" && echo the same run || echo another run)"
fi
"$exe" --headless --keys-file "$work/f/missing" >/dev/null 2>"$work/err"
row "--keys-file of a missing file" "2, cannot read" "$?, $(grep -o 'cannot read' "$work/err" || echo no message)"
"$exe" --headless --keys x@1 --keys-file "$work/f/long" >/dev/null 2>"$work/err"
row "--keys and --keys-file together" "2, give one" "$?, $(grep -o 'give one' "$work/err" || echo no message)"

# Long waits for a key pass in one step when nothing wants their frames: the run with a trace
# (which asks for every event, so the machine steps frame by frame) must give the same
# screenshots, recordings, messages and status as the one without.
for recorded in 299:303 700:701; do
	for how in stepped passed; do
		fresh
		trace=()
		[ $how = stepped ] && trace=(--trace /dev/null)
		timeout -s KILL 120 "$exe" --headless --keys "Enter@300 a@301 b@302 x@900" "${trace[@]}" --screenshot "100:$work/f/a.png" \
			--screenshot "300.5:$work/f/b.png" --screenshot "650:$work/f/c.png" --record "$work/f/r.gif" \
			--record-from "${recorded%%:*}" --record-to "${recorded##*:}" >"$work/f/out" 2>"$work/f/said"
		echo $? >"$work/f/status"
		# Progress lines come by the clock on the wall, which the two runs do not share.
		grep -v -e ' s of the run$' -e ': [0-9]*%$' "$work/f/said" >"$work/f/err"
		rm "$work/f/said"
		rm -rf "$work/$how"
		mv "$work/f" "$work/$how"
	done
	row "a run with long waits, recorded from ${recorded%%:*} to ${recorded##*:} s, against it stepped" "the same files, messages and status" \
		"$(diff -r "$work/stepped" "$work/passed" >/dev/null && echo the same files, messages and status || echo "$(diff -rq "$work/stepped" "$work/passed" | wc -l) differ")"
	rm -rf "$work/stepped" "$work/passed"
done
timeout -s KILL 60 "$exe" --headless --keys Enter@9999999.9 >/dev/null 2>"$work/err"
status=$?
row "a key due at 9,999,999.9 s" "3, within a minute" "$status, $([ $status = 137 ] && echo killed after a minute || echo within a minute)"

# A trace that cannot be written says why, as any other file does.
"$exe" --headless --keys "$keys" --trace /dev/full >/dev/null 2>"$work/err"
row "trace onto a full device" "1, No space left on device" "$?, $(grep -o 'No space left on device\|Input/output error' "$work/err")"
fresh
(ulimit -f 16; exec "$exe" --headless --keys "$keys" --trace "$work/f/trace" >/dev/null 2>"$work/err")
row "trace past a file size limit" "1, File too large, nothing left" \
	"$?, $(grep -o 'File too large\|Input/output error' "$work/err"), $([ -z "$(ls -A "$work/f")" ] && echo nothing left || echo files left)"
"$exe" --headless --keys "$keys" --trace /dev/stdout 2>"$work/err" | head -c 10 >/dev/null
row "trace into a pipe closed early" "1, Broken pipe" "${PIPESTATUS[0]}, $(grep -o 'Broken pipe\|Input/output error' "$work/err")"

# Times past 2^64 microtick products are still said as the seconds given.
fresh
show "$keys" --screenshot "9999999:$work/f/late.png"
row "a screenshot at 9,999,999 s" "1, said at 9999999.000000 s" "$status, said at $(grep -o '[0-9.]* s:' "$work/err" | head -n 1 | tr -d ':')"
show "$keys" --record "$work/f/late.gif" --record-from 9999999
row "a recording from 9,999,999 s" "1, said from 9999999.000000 s" "$status, said from $(grep -o 'record-from [0-9.]* s' "$work/err" | cut -d' ' -f2-)"

# The terminal draws on standard output: no file the run writes may be that terminal.
if command -v script >/dev/null; then
	for output in "--record /dev/stdout" "--trace /dev/tty" "--screenshot 1:/proc/self/fd/1"; do
		timeout -s KILL 30 script -qec "$exe --terminal --keys Enter@1 --max-seconds 2 $output 2>$work/err" /dev/null >"$work/out" </dev/null
		status=$?
		row "--terminal $output" "2, refused, nothing drawn" \
			"$status, $(grep -q 'names the terminal' "$work/err" && echo refused || echo "not refused"), $([ "$(wc -c <"$work/out")" -lt 1000 ] && echo nothing drawn || echo "$(wc -c <"$work/out") bytes drawn")"
	done
else
	echo "| --terminal --record /dev/stdout | (needs script) | | skipped |"
fi

# No display and no terminal.
env -u DISPLAY -u WAYLAND_DISPLAY "$exe" </dev/null >"$work/out" 2>"$work/err"
row "no display and no terminal" "2, names --headless" "$?, $(grep -q -- '--headless' "$work/err" && echo names --headless || echo no hint)"

echo
if [ "$failures" -gt 0 ]; then
	echo "fault matrix: $failures rows failed" >&2
	exit 1
fi
echo "fault matrix: every row passed" >&2
