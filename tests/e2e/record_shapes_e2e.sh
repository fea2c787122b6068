#!/usr/bin/env bash
# The pixel shape of recordings as ffprobe reads it back: APNG and y4m of one run agree, a
# pixel 5 wide to 6 tall (640 x 400 for a clip that starts on the text screen or, in beam
# timing, in graphics; 320 x 200 for graphics in frame timing), shown 4:3; a clip that starts
# on the text screen gives the graphics after it whole pixels.
#
#   record_shapes_e2e.sh PALETTE_SHOW_EXECUTABLE
set -euo pipefail

exe=$1
. "$(dirname "$0")/common.sh"
command -v ffprobe >/dev/null || skip "record shapes" "ffprobe is not installed (apt-get install ffmpeg)"
begin_test "record shapes"

keys="Enter@1 Space@3 Space@5 x@8"
shape() {
	ffprobe -v error -select_streams v:0 -show_entries stream=width,height,sample_aspect_ratio,display_aspect_ratio \
		-of csv=p=0 "$1"
}
for format in apng y4m; do
	"$exe" --headless --keys "$keys" --record "$work/text.$format" --record-to 1.2 >/dev/null 2>&1 \
		|| [ $? = 120 ] || fail "the text-first $format recording failed"
	"$exe" --headless --keys "$keys" --record "$work/graphics.$format" --record-from 2 --record-to 2.2 >/dev/null 2>&1 \
		|| [ $? = 120 ] || fail "the graphics $format recording failed"
	"$exe" --headless --keys "$keys" --dac-timing frame --record "$work/frame.$format" --record-from 2 --record-to 2.2 \
		>/dev/null 2>&1 || [ $? = 120 ] || fail "the frame-timing graphics $format recording failed"
	[ "$(shape "$work/text.$format")" = "640,400,5:6,4:3" ] \
		|| fail "$format from the text screen: $(shape "$work/text.$format"), not 640,400,5:6,4:3"
	[ "$(shape "$work/graphics.$format")" = "640,400,5:6,4:3" ] \
		|| fail "$format of graphics: $(shape "$work/graphics.$format"), not 640,400,5:6,4:3"
	[ "$(shape "$work/frame.$format")" = "320,200,5:6,4:3" ] \
		|| fail "$format of graphics in frame timing: $(shape "$work/frame.$format"), not 320,200,5:6,4:3"
done
echo "record shapes: passed"
