#pragma once
// A picture of a whole run's palette: one column per frame, one row per DAC register (0 at
// the top), each pixel the colour that register had as the frame's first visible dot met it
// (with --dac-timing frame, as the frame was handed over): the colours that every pixel of
// that index showed, unless an upload changed the register under the beam later in the
// frame. Rotations show as slanted stripes, fades as bands that brighten or darken,
// cross-fades as one pattern turning into another.
//
// A run longer than MaxColumns frames gives each column a whole power of two of frames and
// shows the first of them: every pixel is still a colour a register really had, and the
// picture stays exact. Above the registers, the mode each stretch of the run was in and a
// mark at every key press; below, a tick at every whole second; at the bottom, a legend.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/clock.h"
#include "machine/vga/dac.h"
#include "machine/vga/frame.h"

namespace frontends {

class Palettogram {
public:
	static constexpr std::size_t MaxColumns = 2048;

	// Frames in the order they are shown. A frame numbered below one already taken starts
	// the run again from there (the run was gone back over): the later columns are dropped.
	void frame(const machine::Frame& frame);

	bool empty() const { return columns_.empty(); }
	// How many frames each column stands for (a power of two).
	std::uint64_t frames_per_column() const { return stride_; }
	std::size_t columns() const { return columns_.size(); }

	// The picture, 0xFFRRGGBB, with marks at the emulated times of keys.
	struct Picture {
		int width = 0;
		int height = 0;
		std::vector<std::uint32_t> pixels;
	};
	Picture draw(std::span<const machine::Ticks> keys) const;

	// The picture as a PNG file's bytes (indexed when it has at most 256 colours).
	std::string encode(std::span<const machine::Ticks> keys) const;

	// Where register r of column c is in the picture.
	static constexpr int GridLeft = 32;
	static constexpr int GridTop = 24;
	static int x_of_column(std::size_t column) { return GridLeft + static_cast<int>(column); }
	static int y_of_register(int index) { return GridTop + index; }
	// The column that shows frame number n, or -1 when the picture has none for it.
	int column_of_frame(std::uint64_t number) const;

private:
	struct Column {
		std::array<machine::Rgb, 256> colours;
	};
	struct ModeChange {
		std::uint64_t frame;
		machine::VideoMode mode;
	};

	void halve();
	// The column of the first frame shown at or after emulated time t; the last column for a
	// time after the last frame but before the next would have come; -1 otherwise.
	int column_at(machine::Ticks t) const;

	std::vector<Column> columns_;
	std::vector<ModeChange> modes_;
	std::uint64_t first_frame_ = 0;
	// The number of the frame after the last one taken.
	std::uint64_t next_frame_ = 0;
	std::uint64_t stride_ = 1;
};

} // namespace frontends
