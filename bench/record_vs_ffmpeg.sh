#!/usr/bin/env bash
# Recording the whole show (14 emulated seconds, opening screen to closing screen): palette-
# show's own GIF and APNG against ffmpeg making a GIF with an exact palette for every frame
# from the same frames (palette-show's raw video), and our APNG against ffmpeg's APNG of those
# frames (its defaults: no filter, zlib's default level). Prints times (wall clock and CPU) and sizes,
# and each of ours as a ratio of ffmpeg's, all from this one run. Needs ffmpeg.
#
# In beam timing (the default) the show's frames are recorded at 640 x 400; TIMING=frame
# records them with --dac-timing frame.
#
#   bench/record_vs_ffmpeg.sh build/bench/palette-show
#   TIMING=frame bench/record_vs_ffmpeg.sh build/bench/palette-show
set -euo pipefail
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keys="Enter@1 Space@5 Space@9 x@14"
timing=${TIMING:-beam}
command -v ffmpeg >/dev/null || { echo "record_vs_ffmpeg: needs ffmpeg" >&2; exit 1; }

# measure NAME COMMAND...: runs it, notes wall-clock and CPU seconds.
declare -A wall cpu
measure() {
	local name=$1
	shift
	local TIMEFORMAT='%R %U %S'
	{ time "$@" >/dev/null 2>&1 || true; } 2>"$work/time"
	wall[$name]=$(awk '{ print $1 }' "$work/time")
	cpu[$name]=$(awk '{ print $2 + $3 }' "$work/time")
}
size() { stat -c %s "$1"; }

# The frames for ffmpeg: every VGA frame at 70.086 Hz.
"$exe" --headless --dac-timing "$timing" --keys "$keys" --record "$work/show.y4m" >/dev/null 2>&1 || true

palette="split[a][b];[a]palettegen=stats_mode=single:max_colors=256:reserve_transparent=0[p];[b][p]paletteuse=new=1:dither=none"
measure gif "$exe" --headless --dac-timing "$timing" --keys "$keys" --record "$work/ours.gif"
measure apng "$exe" --headless --dac-timing "$timing" --keys "$keys" --record "$work/ours.apng"
measure ffmpeg ffmpeg -v error -y -i "$work/show.y4m" -vf "$palette" "$work/ffmpeg.gif"
measure ffmpeg_apng ffmpeg -v error -y -i "$work/show.y4m" -f apng -plays 0 "$work/ffmpeg.apng"
# ffmpeg at our GIF's 50 frames a second, for the same number of frames.
measure ffmpeg50 ffmpeg -v error -y -i "$work/show.y4m" -vf "fps=50,$palette" "$work/ffmpeg50.gif"

printf "%-34s %9s %9s %12s\n" "file" "wall s" "CPU s" "bytes"
row() { printf "%-34s %9.2f %9.2f %12d\n" "$1" "${wall[$2]}" "${cpu[$2]}" "$(size "$3")"; }
row "palette-show GIF (50/s)" gif "$work/ours.gif"
row "palette-show APNG (70.086/s)" apng "$work/ours.apng"
row "ffmpeg GIF from y4m (70.086/s)" ffmpeg "$work/ffmpeg.gif"
row "ffmpeg GIF from y4m, fps=50" ffmpeg50 "$work/ffmpeg50.gif"
row "ffmpeg APNG from y4m (70.086/s)" ffmpeg_apng "$work/ffmpeg.apng"
echo
printf "%-34s %9s %9s %12s\n" "ratio to ffmpeg (70.086/s)" "wall" "CPU" "size"
ratio() {
	awk -v a="${wall[$2]}" -v b="${wall[ffmpeg]}" -v c="${cpu[$2]}" -v d="${cpu[ffmpeg]}" -v e="$(size "$3")" \
		-v f="$(size "$work/ffmpeg.gif")" -v name="$1" \
		'BEGIN { printf "%-34s %8.2fx %8.2fx %11.2fx\n", name, a / b, c / d, e / f }'
}
ratio "palette-show GIF" gif "$work/ours.gif"
ratio "palette-show APNG" apng "$work/ours.apng"
ratio "ffmpeg GIF, fps=50" ffmpeg50 "$work/ffmpeg50.gif"
awk -v a="${wall[apng]}" -v b="${wall[ffmpeg_apng]}" -v c="${cpu[apng]}" -v d="${cpu[ffmpeg_apng]}" \
	-v e="$(size "$work/ours.apng")" -v f="$(size "$work/ffmpeg.apng")" \
	'BEGIN { printf "%-34s %8.2fx %8.2fx %11.2fx\n", "palette-show APNG / ffmpeg APNG", a / b, c / d, e / f }'
