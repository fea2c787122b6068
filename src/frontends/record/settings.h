#pragma once
// What a recording is asked to be: its file, the stretch of the run it keeps, its size and
// each format's own choices.

#include <limits>
#include <string>

#include "machine/clock.h"

namespace record {

constexpr machine::Ticks NoEnd = std::numeric_limits<machine::Ticks>::max();

struct Settings {
	std::string path; // empty: no recording
	// Frames on screen at any time in [from, to) of emulated time are recorded.
	machine::Ticks from = 0;
	machine::Ticks to = NoEnd;
	// 0: the recording has the size of its first frame (320 x 200 or 720 x 400); N: N times
	// that mode's 4:3 monitor size (320 x 240 or 720 x 540), square pixels.
	int scale = 0;
	// GIF frames last this many hundredths of a second (2: 50 a second).
	int gif_frame_cs = 2;
	// zlib's level for APNG, 1 (fastest) to 9 (smallest); 0: the writer's own choice for the
	// kind of picture (apng_writer.cpp).
	int apng_level = 0;
};

} // namespace record
