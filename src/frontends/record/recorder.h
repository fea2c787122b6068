#pragma once
// Recording the show: the front end hands the recorder every frame; it keeps those shown in a
// stretch of emulated time as a clip, and at the end encodes the clip to a file whose format
// its name gives.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/record/clip.h"
#include "frontends/record/file_sink.h"
#include "frontends/record/writers.h"
#include "machine/clock.h"
#include "machine/vga/frame.h"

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
	// zlib's level for APNG, 1 (fastest) to 9 (smallest).
	int apng_level = 6;
};

// How much of the encoding is done: VGA frames written of all.
using EncodeProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

class Recorder {
public:
	// settings.path must name a format.
	explicit Recorder(Settings settings);

	// Creates the file's temporary beside it, so an unwritable place shows at once. Empty on
	// success, else one line saying what failed.
	std::string open();

	// Keeps the frame if it is on screen within [from, to).
	void frame(const machine::Frame& frame);

	// No frame from now on will be kept.
	bool complete(machine::Ticks now) const { return now >= settings_.to; }

	const Clip& clip() const { return clip_; }
	const Settings& settings() const { return settings_; }

	// Encodes the clip and puts the file in place. Empty on success, else one line; on failure
	// no file is left. Takes a while for long clips.
	std::string finish(const EncodeProgress& progress = {});

	// What finish wrote, in one line.
	const std::string& summary() const { return summary_; }

private:
	Settings settings_;
	Format format_;
	Clip clip_;
	FileSink sink_;
	std::string summary_;
};

} // namespace record
