#!/usr/bin/env bash
# The README's pictures of beam and frame timing: the cross-fade of a slow machine (30 us a
# port access, so an upload lasts 31 ms, two frames), started from a nearly black palette so
# that its first upload changes every colour a lot. Each row is one moment: on the left the
# frame in beam timing, on the right the same frame in frame timing, both at 4:3.
#
#   tools/beam_pictures.sh build/default/palette-show docs/images/beam.png
set -euo pipefail
exe=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows=()
for t in 0.63 0.65; do
	for timing in beam frame; do
		# The program's exit status is that of its last key, x.
		"$exe" --headless --io-us 30 --dac-timing "$timing" --keys "Enter@0.5 Space@0.6 Space@9 x@12" \
			--screenshot "$t:$work/$timing-$t.png" >/dev/null || [ $? = 120 ]
		convert "$work/$timing-$t.png" -sample 400x300! "$work/$timing-$t-4x3.png"
	done
	convert "$work/beam-$t-4x3.png" "$work/frame-$t-4x3.png" -bordercolor white -border 4x4 +append "$work/row-$t.png"
	rows+=("$work/row-$t.png")
done
convert "${rows[@]}" -append -strip "$out"
