#pragma once
// A picture as the writers of each format get it: indices through 256 colours, or for a frame
// that showed more than 256 colours (they changed under the beam) the colours themselves; on
// screen for a whole number of VGA frames. The VGA shows 35,043 frames every 500 seconds
// (70.086 Hz).

#include <cstdint>
#include <string>

#include "machine/vga/dac.h"

namespace record {

constexpr std::uint64_t FramesPer500Seconds = 35'043;

struct Picture {
	int width = 0;
	int height = 0;
	const std::uint8_t* indices = nullptr; // width x height, row by row
	const machine::Rgb* colours = nullptr; // 256 entries, 8 bits a component
	std::uint32_t frames = 0;              // how many VGA frames it stays on screen
	bool same_indices = false;             // the indices are those of the picture before
	// Only when indices is null: width x height colours, 0x??RRGGBB (more than 256 of them).
	const std::uint32_t* pixels = nullptr;
};

// One format's encoder: takes the pictures of a clip in order, all of one size, into its
// file's sink. A failure of the file itself is the sink's to tell; error() is what went
// wrong in the encoding.
class PictureWriter {
public:
	virtual ~PictureWriter() = default;
	virtual void add(const Picture& picture) = 0;
	// After the last picture.
	virtual void finish() = 0;

	// Whether a picture that ends end VGA frames into the clip is written the same whatever
	// the clip's length, now that it has known_frames. A format that lays out nothing by the
	// clip's length takes every picture at once.
	virtual bool settled(std::uint64_t /*end*/, std::uint64_t /*known_frames*/) const { return true; }
	// The clip is total_frames long: before the pictures not yet settled.
	virtual void set_length(std::uint64_t /*total_frames*/) {}
	// Frames that showed more colours than the format holds, written with the nearest it has.
	virtual std::uint64_t inexact_frames() const { return 0; }
	// The frames the file holds so far (a GIF joins VGA frames into its slots, an APNG holds a
	// repeated picture once).
	virtual std::uint64_t file_frames() const = 0;

	// Empty while the encoding goes well, else what failed, in a few words.
	const std::string& error() const { return error_; }

protected:
	// Keeps the first failure.
	void fail(std::string what)
	{
		if (error_.empty()) {
			error_ = std::move(what);
		}
	}

private:
	std::string error_;
};

} // namespace record
