#!/usr/bin/env bash
# The inspector and the time controls in the real window under Xvfb, driven with xdotool as a
# person would: the grid's cells against the DAC as the headless run's screenshot and trace
# give it at the frame on screen, the registers written since the frame before, pointing at
# the picture and at a register, F12; stepping back and forward while paused reaches the very
# frame the headless run shows at that time; and a run that uses neither is the same run.
#
#   inspect_e2e.sh PALETTE_SHOW_EXECUTABLE
set -euo pipefail

exe=$1
. "$(dirname "$0")/common.sh"
begin_test "inspect e2e"
require_tools xdotool:xdotool import:imagemagick xwininfo:x11-utils
start_xvfb

# The panel's layout: PanelWidth wide at the window's right edge, its grid of 16-pixel cells
# at GridLeft, GridTop within it (src/frontends/window/inspector_panel.h).
panel_w=304
grid_left=32
grid_top=64
cell=16
# Emulated time: ticks a second and a frame, and the first frame's tick.
tps=125874456
tpf=1796000
first=1648000

window_id() { xdotool search --onlyvisible --name '^palette-show' 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_id)" ]; }
title() { xdotool getwindowname "$(window_id)" 2>/dev/null; }
capture() { require_running "$app" palette-show; capture_window "$(window_id)" "$work/shot.png"; }
press() { xdotool key --window "$(window_id)" "$@" || fail "could not press $*"; }
width_is() { require_running "$app" palette-show; [ "$(window_width "$(window_id)")" = "$1" ]; }
title_has() { require_running "$app" palette-show; title | grep -qE "$1"; }
# The frame the title names.
title_frame() { title | sed -n 's/.*  frame \([0-9]*\)  .*/\1/p'; }

# Every pixel of the capture in rows y .. y + h, as "x y rrggbb" lines.
pixels() { # x, y, w, h
	convert "$work/shot.png" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
		awk -v x0="$1" -v y0="$2" 'NR > 1 { split($1, p, /[,:]/); c = tolower(substr($3, 2, 6)); print p[1] + x0, p[2] + y0, c }'
}
pixel_at() { pixels "$1" "$2" 1 1 | awk '{ print $3 }'; }

# The grid of the capture: "index top bottom corner ring" colours for each register.
grid_of() { # panel's left edge
	pixels "$(($1 + grid_left))" "$grid_top" $((16 * cell)) $((16 * cell)) | awk -v x0="$(($1 + grid_left))" -v y0="$grid_top" -v c="$cell" '
		{ x = $1 - x0; y = $2 - y0; i = int(y / c) * 16 + int(x / c); cx = x % c; cy = y % c
		  if (cx == c - 4 && cy == 4) top[i] = $3
		  if (cx == c - 4 && cy == c - 4) bottom[i] = $3
		  if (cx == 2 && cy == 2) corner[i] = $3
		  if (cx == c / 2 && cy == 0) ring[i] = $3 }
		END { for (i = 0; i < 256; ++i) print i, top[i], bottom[i], corner[i], ring[i] }'
}

# --- The grid: the colours of the frame on screen, and the registers written since the frame
# before. Square pixels at scale 1: the picture is the VGA's own, and the panel beside it.
mkdir -p "$work/shots"
trace_fifo "$work/grid.fifo" "$work/grid.jsonl" || fail "cannot make a FIFO"
"$exe" --window --square-pixels --scale 1 --inspect --keys "Enter@1" --screenshot-dir "$work/shots" \
	--trace "$work/grid.fifo" >"$work/stdout" 2>"$work/stderr" &
app=$!
wait_for 60 has_window || fail "no window appeared"
wait_for 60 width_is $((320 + panel_w)) || fail "the window is $(window_width "$(window_id)") wide, not the 320 x 200 picture and the panel"
# A second into the fade-in, where registers are written at every frame.
wait_for 60 traced_after "$work/grid.jsonl" '"event":"mode","mode":19' 1 || fail "the trace shows no second of graphics"
press Pause
wait_for 60 title_has '^palette-show \(paused\)  frame [0-9]+  [0-9.]+ s$' || fail "the paused title is '$(title)'"
frame=$(title_frame)
press Print
shot_said() { grep -q "^palette-show: screenshot .* at [0-9.]* s$" "$work/stderr"; }
wait_for 60 shot_said || fail "Print Screen wrote no screenshot"
at=$(sed -n 's/^palette-show: screenshot .* at \([0-9.]*\) s$/\1/p' "$work/stderr" | head -n 1)
capture || fail "no capture"
grid_of 320 >"$work/grid"

"$exe" --headless --keys "Enter@1 Ctrl-C@$(awk -v t="$at" 'BEGIN { print t + 0.5 }')" --screenshot "$at:$work/at.png" \
	--trace "$work/trace.jsonl" >/dev/null 2>&1 || true
[ -f "$work/at.png" ] || fail "the headless run wrote no screenshot at $at s"
cmp -s "$work/shots/palette-show-0001.png" "$work/at.png" || fail "the window's screenshot at $at s differs from the headless one"
# The DAC at the frame's first dot and at its last, from the trace: every write before the
# frame's first dot (one at its very tick shows there), then those the beam met (a write
# shows where the beam is, and the picture's last dot is at tick 1,599,195 of the frame's
# period); the registers written between the frame before and this one. The fade-in writes
# every register each frame, so the trace gives them all; the mode set's own colours are
# not traced.
awk -v n="$frame" -v tpf="$tpf" '
	function field(name,   at) { match($0, "\"" name "\":[0-9]+"); return substr($0, RSTART + length(name) + 3, RLENGTH - length(name) - 3) + 0 }
	function level(v) { return int((v * 255 + 31) / 63) }
	/"event":"mode"/ { delete first; delete last; next }
	/"event":"frame"/ { f = field("n"); if (f == n) exit; if (f == n - 1) { delete w; on = 1 } next }
	/"event":"dac_write"/ {
		i = field("index"); t = field("tick")
		match($0, /"rgb":\[[0-9]+,[0-9]+,[0-9]+\]/); split(substr($0, RSTART + 7, RLENGTH - 8), v, ",")
		c = sprintf("%02x%02x%02x", level(v[1]), level(v[2]), level(v[3]))
		if (t <= n * tpf) first[i] = c
		if (t < n * tpf + 1599196) last[i] = c
		if (on) w[i] = 1
	}
	END { for (i = 0; i < 256; ++i) print i, (i in first) ? first[i] : "-", (i in last) ? last[i] : "-", (i in w) ? 1 : 0 }' \
	"$work/trace.jsonl" >"$work/dac"
[ "$(awk '$4 == 1' "$work/dac" | wc -l)" -gt 0 ] || fail "the trace shows no writes before frame $frame"
! grep -q -- ' - ' "$work/dac" || fail "the trace gives no colour for some registers at frame $frame"
# Each cell is its register's colours, top and bottom; the registers written are marked.
paste -d ' ' "$work/grid" "$work/dac" | awk '
	{ marked = $4 != $2 ? 1 : 0 }
	$2 != $7 { print "register " $1 ": cell " $2 ", DAC " $7; bad = 1 }
	$3 != $8 { print "register " $1 ": cell bottom " $3 ", DAC at the last dot " $8; bad = 1 }
	marked != $9 { print "register " $1 (marked ? " marked" : " not marked") " written"; bad = 1 }
	END { exit bad }' >"$work/wrong" || fail "frame $frame: $(head -n 5 "$work/wrong" | tr '\n' ';')"

# Pointing at the picture rings the register of the pixel under the mouse, whose colour it
# has; pointing at that register shows its pixels white and the rest dimmed.
# The pixel is in the picture's upper half, above the notices the window shows for a few
# seconds at the picture's bottom.
pic_y=$(((400 - 200) / 2))
point_y=$((pic_y + 50))
xdotool mousemove --window "$(window_id)" 100 "$point_y"
pointed_ring() { capture && grid_of 320 | awk '$5 == "ffffff"' | grep -q .; }
wait_for 30 pointed_ring || fail "pointing at the picture rings no register"
ringed=$(grid_of 320 | awk '$5 == "ffffff" { print $1, $2, $3 }')
[ "$(echo "$ringed" | wc -l)" = 1 ] || fail "pointing at one pixel rings $(echo "$ringed" | wc -l) registers"
# The frame's colours may change under the beam: the pixel shows one of the register's two.
under=$(pixel_at 100 "$point_y")
read -r r top bottom <<<"$ringed"
[ "$top" = "$under" ] || [ "$bottom" = "$under" ] || fail "the ringed register $r is $top (then $bottom), the pixel pointed at $under"
xdotool mousemove --window "$(window_id)" $((320 + grid_left + (r % 16) * cell + 8)) $((grid_top + (r / 16) * cell + 8))
marked_white() { capture && [ "$(pixel_at 100 "$point_y")" = ffffff ]; }
wait_for 30 marked_white || fail "pointing at register $r does not show its pixel white"
kill -s TERM "$app"
wait "$app" || true
app=""

# --- F12 shows and hides the inspector: the window grows by the panel and back.
"$exe" --window --square-pixels --scale 1 --keys "Ctrl-C@60" >"$work/stdout" 2>"$work/stderr" &
app=$!
wait_for 60 has_window || fail "no window appeared"
wait_for 60 width_is 720 || fail "the text screen's window is not 720 wide"
press F12
wait_for 60 width_is $((720 + panel_w)) || fail "F12: the window is $(window_width "$(window_id)") wide, not $((720 + panel_w))"
press F12
wait_for 60 width_is 720 || fail "F12 again: the window is $(window_width "$(window_id)") wide, not 720"
kill -s TERM "$app"
wait "$app" || true
app=""

# --- Stepping while paused: a frame back, then two more, a second back and a frame forward;
# the title names each frame and says it is past, and Print Screen there writes the PNG the
# headless run writes at the time it names. Going on from there keeps the scripted keys: the
# keys saved replay the run as it was watched.
keys="Enter@1 Space@3"
mkdir -p "$work/steps"
trace_fifo "$work/steps.fifo" "$work/steps.jsonl" || fail "cannot make a FIFO"
"$exe" --window --keys "$keys" --screenshot-dir "$work/steps" --save-keys "$work/keys.txt" \
	--trace "$work/steps.fifo" >"$work/stdout" 2>"$work/stderr" &
app=$!
wait_for 60 has_window || fail "no window appeared"
wait_for 60 width_is 960 || fail "the window is not 960 wide"
# Into the blue cycling, which begins where the program reads the Space typed at 3 s (after
# the cross-fade), and a second and a half of it.
wait_for 60 traced_after "$work/steps.jsonl" '"event":"key_read","code":32' 1.5 ||
	fail "the trace shows no second and a half of the blue cycling"
press Pause
wait_for 60 title_has '^palette-show \(paused\)$' || fail "the title does not say paused: '$(title)'"
press Left
wait_for 60 title_has '^palette-show \(paused\)  frame [0-9]+  [0-9.]+ s  \(past\)$' ||
	fail "a frame back: the title is '$(title)'"
back=$(title_frame)
press Left Left shift+Left Right
# A second is the nearest frame to a second away: 70 frames.
expected=$((back - 2 - 70 + 1))
stepped_to() { [ "$(title_frame)" = "$expected" ]; }
wait_for 60 stepped_to || fail "from frame $back, two back, a second back and one forward: the title is '$(title)', not frame $expected"
title_has '  \(past\)$' || fail "frame $expected is not said to be past: '$(title)'"
# A second forward and back again: 70 frames each way, so it comes back.
press shift+Right
forward=$((expected + 70))
came_forward() { [ "$(title_frame)" = "$forward" ]; }
wait_for 60 came_forward || fail "a second forward from frame $expected: the title is '$(title)', not frame $forward"
press shift+Left
wait_for 60 stepped_to || fail "a second back again from frame $forward: the title is '$(title)', not frame $expected"
press Print
wait_for 60 shot_said || fail "Print Screen on a past frame wrote no screenshot"
at=$(sed -n 's/^palette-show: screenshot .* at \([0-9.]*\) s$/\1/p' "$work/stderr" | head -n 1)
shown_at=$(awk -v t="$at" -v tps="$tps" -v tpf="$tpf" -v first="$first" 'BEGIN { printf "%d", (t * tps - first) / tpf + 0.5 }')
[ "$shown_at" = "$expected" ] || fail "the title names frame $expected, the screenshot is of frame $shown_at ($at s)"
"$exe" --headless --keys "$keys" --max-seconds "$(awk -v t="$at" 'BEGIN { print t + 1 }')" --screenshot "$at:$work/step-headless.png" \
	>/dev/null 2>&1 || true
cmp -s "$work/steps/palette-show-0001.png" "$work/step-headless.png" ||
	fail "the screenshot of frame $expected, reached by stepping back, differs from the headless one at $at s"
press Pause
wait_for 60 title_has '^palette-show$' || fail "going on: the title is '$(title)'"
press space
press_last_key x
status=0
wait "$app" || status=$?
app=""
[ "$status" = 120 ] || fail "the stepped run ended with status $status, not 120"
status=0
"$exe" --headless --keys "$(cat "$work/keys.txt")" >/dev/null 2>&1 || status=$?
[ "$status" = 120 ] || fail "the saved keys ($(cat "$work/keys.txt")) replayed headless give status $status, not 120"

# --- A run with the inspector shown and the time controls unused is the same run: its trace
# is the headless run's, byte for byte.
keys="Enter@1 Space@3 Space@5 x@8"
"$exe" --window --inspect --keys "$keys" --trace "$work/window.jsonl" >"$work/stdout" 2>"$work/stderr" &
app=$!
status=0
wait "$app" || status=$?
app=""
[ "$status" = 120 ] || fail "the inspected window run gave status $status, not 120"
"$exe" --headless --keys "$keys" --trace "$work/headless.jsonl" >/dev/null 2>&1 || true
cmp -s "$work/window.jsonl" "$work/headless.jsonl" || fail "the inspected window run's trace differs from the headless run's"
echo "inspect e2e: passed"
