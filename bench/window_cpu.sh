#!/usr/bin/env bash
# CPU and peak memory of the window while the show runs under Xvfb (no GPU), against DOSBox
# running the DOS build of the same program (PALETTE.COM) at the same sizes, and against a
# floor: a loop that only copies finished frames of the same size to an SDL window 70 times
# a second. All run in turn on one Xvfb, round after round, so every ratio compares runs made
# at the same time on the same machine.
#
#   bench/window_cpu.sh build/default/palette-show build/default/dos/PALETTE.COM build/bench/bench/window_floor
#
# Ours runs in beam timing (the default) and, at 960 x 720, in frame timing too, and with the
# inspector shown (--inspect: the window grows by the panel, the picture keeps its 960 x 720)
# with the mouse on the picture, whose pixel the panel follows frame by frame; and, to tell
# the panel's own cost from that of a wider window, without the inspector in a window made as
# wide (1264 x 720: the same picture, bars beside it).
#
# Each program is measured in two phases of the show, the fade-in (Enter pressed; every frame
# has new colours) and the blue cycling (Space pressed; palette uploads as fast as the program
# can), for MEASURE_S seconds each (default 6), ROUNDS times (default 3). Prints every
# measurement as the share of one core, then the medians and their ratios.
#
# DOSBox (Debian's dosbox package, 0.74) draws 960 x 720 in software (output=surface, the
# normal3x scaler with aspect correction). 0.74 has no larger software scaler: at 1280 x 960
# it needs its OpenGL output, which here runs on the software rasteriser; both are measured.
set -euo pipefail
exe=$1
com=$2
floor=$3
measure_s=${MEASURE_S:-6}
rounds=${ROUNDS:-3}
[ -x "$exe" ] && [ -f "$com" ] && [ -x "$floor" ] || {
	echo "usage: window_cpu.sh PALETTE-SHOW PALETTE.COM WINDOW_FLOOR" >&2
	exit 2
}
command -v dosbox >/dev/null || {
	echo "window_cpu: dosbox is not installed (apt-get install dosbox)" >&2
	exit 2
}
work=$(mktemp -d)
xvfb=""
running=""
cleanup() {
	[ -n "$running" ] && kill "$running" 2>/dev/null || true
	[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT
fail() {
	echo "window_cpu: $*" >&2
	exit 1
}

# A display of its own, started as the end-to-end tests start theirs.
. "$(dirname "$0")/../tests/e2e/common.sh"
start_xvfb 1600x1200x24
hz=$(getconf CLK_TCK)

# DOSBox with a home of its own (it writes its configuration there), no sound, and the
# program started from a drive holding only it.
mkdir -p "$work/home" "$work/drive"
cp "$com" "$work/drive/PALETTE.COM"
dosbox_conf() { # file, output, scaler, window resolution
	cat >"$1" <<-EOF
		[sdl]
		output=$2
		windowresolution=$4
		[render]
		scaler=$3
		aspect=true
		frameskip=0
		[mixer]
		nosound=true
		[speaker]
		pcspeaker=false
		[autoexec]
		mount c "$work/drive"
		c:
		PALETTE.COM
		exit
	EOF
}
dosbox_conf "$work/surface.conf" surface normal3x original
dosbox_conf "$work/opengl.conf" opengl normal2x 1280x960

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
peak_kib() { awk '/VmHWM/ { print $2 }' "/proc/$1/status"; }
share() { awk -v t="$1" -v hz="$hz" -v s="$measure_s" 'BEGIN { printf "%.2f", 100 * t / hz / s }'; }

# Starts a program (name pattern of its window, program and arguments), waits for its
# window and runs the show's phases; appends "label phase share" lines to $work/results and
# "label peak_kib" to $work/peaks.
measure() { # label, window name pattern, window size or "", keys (yes/no), command...
	local label=$1 pattern=$2 size=$3 keys=$4
	shift 4
	HOME="$work/home" SDL_AUDIODRIVER=dummy "$@" >/dev/null 2>&1 &
	running=$!
	local wid=""
	wait_for 20 sh -c "xdotool search --name '$pattern' >/dev/null 2>&1" || fail "$label: no window"
	sleep 1
	wid=$(xdotool search --name "$pattern" | tail -n 1)
	[ -n "$size" ] && xdotool windowsize "$wid" $size
	local t0 t1
	[ "$keys" = yes ] && xdotool key --window "$wid" Return
	case $label in ours-inspect-960x720 | ours-wide-960x720) xdotool mousemove --window "$wid" 480 300 ;; esac
	sleep 2
	t0=$(cpu_ticks "$running")
	sleep "$measure_s"
	t1=$(cpu_ticks "$running")
	echo "$label fade-in $(share $((t1 - t0)))" >>"$work/results"
	[ "$keys" = yes ] && xdotool key --window "$wid" space
	# The cross-fade to blue takes 128 frames, about 1.8 s.
	sleep 3
	t0=$(cpu_ticks "$running")
	sleep "$measure_s"
	t1=$(cpu_ticks "$running")
	echo "$label blue $(share $((t1 - t0)))" >>"$work/results"
	echo "$label $(peak_kib "$running")" >>"$work/peaks"
	kill "$running"
	wait "$running" 2>/dev/null || true
	running=""
}

touch "$work/results" "$work/peaks"
for round in $(seq "$rounds"); do
	echo "round $round of $rounds" >&2
	measure ours-960x720 '^palette-show$' "" yes "$exe" --window
	measure ours-frame-960x720 '^palette-show$' "" yes "$exe" --window --dac-timing frame
	measure ours-inspect-960x720 '^palette-show$' "" yes "$exe" --window --inspect
	measure ours-wide-960x720 '^palette-show$' "1264 720" yes "$exe" --window
	measure dosbox-960x720 '^DOSBox' "" yes dosbox -conf "$work/surface.conf" -noconsole
	measure floor-960x720 '^window_floor$' "" no "$floor" 960 720
	measure ours-1280x960 '^palette-show$' "1280 960" yes "$exe" --window
	measure dosbox-gl-1280x960 '^DOSBox' "" yes dosbox -conf "$work/opengl.conf" -noconsole
	measure floor-1280x960 '^window_floor$' "" no "$floor" 1280 960
done

echo "Every measurement, % of one core (label phase share):"
sort "$work/results" | awk '{ a[$1" "$2] = a[$1" "$2] " " $3 } END { for (k in a) print "  " k ":" a[k] }' | sort
awk -v rounds="$rounds" '
	function median(list,   n, v, i, j, t) {
		n = split(list, v, " ")
		for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
		return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
	}
	FILENAME ~ /results$/ { cpu[$1" "$2] = cpu[$1" "$2] " " $3; next }
	{ mem[$1] = mem[$1] " " $2 }
	END {
		print "Medians (CPU, % of one core) and ratios:"
		split("fade-in blue", phases, " ")
		for (p = 1; p <= 2; ++p) {
			ph = phases[p]
			o9 = median(cpu["ours-960x720 " ph]); d9 = median(cpu["dosbox-960x720 " ph]); f9 = median(cpu["floor-960x720 " ph])
			o12 = median(cpu["ours-1280x960 " ph]); g12 = median(cpu["dosbox-gl-1280x960 " ph]); f12 = median(cpu["floor-1280x960 " ph])
			printf "  %-8s 960x720:  ours %5.2f  DOSBox %5.2f  floor %5.2f   ours/DOSBox %.2f  ours/floor %.2f\n", ph, o9, d9, f9, o9 / d9, o9 / f9
			t9 = median(cpu["ours-frame-960x720 " ph])
			printf "  %-8s 960x720:  ours in frame timing %5.2f   beam/frame timing %.2f\n", ph, t9, o9 / t9
			i9 = median(cpu["ours-inspect-960x720 " ph])
			w9 = median(cpu["ours-wide-960x720 " ph])
			printf "  %-8s 960x720:  ours with the inspector %5.2f   the inspector costs %.2f%% of a core\n", ph, i9, i9 - o9
			printf "  %-8s 960x720:  ours in a window as wide, no inspector %5.2f   the wider window %.2f, the panel %.2f\n", ph, w9, w9 - o9, i9 - w9
			printf "  %-8s 1280x960: ours %5.2f  DOSBox(GL) %6.2f  floor %5.2f   ours/DOSBox(GL) %.2f  ours/DOSBox 960x720 %.2f  ours/floor %.2f\n", ph, o12, g12, f12, o12 / g12, o12 / d9, o12 / f12
		}
		print "Peak memory (MiB, median):"
		o9 = median(mem["ours-960x720"]) / 1024; o12 = median(mem["ours-1280x960"]) / 1024
		d9 = median(mem["dosbox-960x720"]) / 1024; g12 = median(mem["dosbox-gl-1280x960"]) / 1024
		printf "  ours 960x720 %.1f, 1280x960 %.1f; DOSBox 960x720 %.1f, OpenGL 1280x960 %.1f; ours/DOSBox 960x720 %.2f\n", o9, o12, d9, g12, o9 / d9
	}' "$work/results" "$work/peaks"
