#pragma once
// Video memory as the beam reads it. A VGA fetches every dot's byte (mode 13h) or character
// and attribute (text mode) from video memory as the beam draws it, on every scanline, so a
// store made while a frame is scanned changes that frame from the place the beam is at. The
// journal keeps, for every read the beam makes in the frame (each pixel or cell of each
// scanline), what it takes: memory as it stood at the frame's first visible dot, changed by
// each store made before the read. A store costs the same however many come in a frame, the
// journal's size is fixed, and one that never starts (nothing stored in the frame) costs
// nothing.
//
// A mode set while the frame is drawn turns the screen off (the BIOS blanks it while it loads
// the sequencer, the CRTC and the attribute controller): the frame shows the old mode down to
// the dot the beam was at, and black from there to its end. The new mode shows from the
// next frame on, the first that its new timing draws whole.

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "machine/clock.h"
#include "machine/vga/journal.h"
#include "machine/vga/vga.h"

namespace machine {

// No blanking in the frame.
constexpr Ticks NeverBlank = std::numeric_limits<Ticks>::max();

class VideoJournal {
public:
	// Before video memory or the mode changes in the frame whose first visible dot was at
	// scan_begin: keeps memory and the mode as they stand, once a frame.
	void before_change(const Vga& vga, Ticks scan_begin)
	{
		if (!started_ || scan_begin_ != scan_begin) {
			start(vga, scan_begin);
		}
	}
	// After before_change: a store to graphics memory, or a text cell's new word, at now. It
	// reaches every read of the byte or cell the beam makes from now on in the frame; stores
	// to memory the frame's mode does not show, and stores after the screen went blank, cannot
	// show in it.
	void graphics_stored(Ticks now, std::uint16_t offset, std::uint8_t value);
	void cell_stored(Ticks now, std::uint16_t cell, std::uint16_t word);
	// After before_change, before the BIOS sets the new mode: the screen is blank from now,
	// with the cursor as it stood.
	void mode_set(Ticks now, const Cursor& cursor);

	// The frame being handed over, valid until end_frame.
	bool started() const { return started_; }
	VideoMode mode() const { return mode_; }
	// Ticks after the first visible dot from which the frame is blank, if it shows.
	Ticks blank_from() const { return blank_from_ <= LastVisibleTick ? blank_from_ : NeverBlank; }
	// A mode set came in the frame (shown or not): the cursor as it stood then.
	bool mode_set_in_frame() const { return blank_from_ != NeverBlank; }
	const Cursor& cursor_at_mode_set() const { return cursor_; }

	// Memory as the beam read it last in the frame (graphics bytes or text cells) and, if a
	// store showed in the frame, the indices the beam read, one row per scanline (mode 13h:
	// 320 x 400 bytes; text: the 720 x 400 dots drawn as render_indices draws them, before the
	// pixel mask). Cursor and blinking as the frame shows them.
	struct Scanned {
		const std::uint8_t* scanlines = nullptr;
		const std::uint8_t* pixels = nullptr;
		const TextCells* cells = nullptr;
	};
	Scanned scan(const Cursor& cursor, bool cursor_shown, bool blink_shown);

	// The frame has been handed over; changes from now on belong to the next one.
	void end_frame()
	{
		started_ = false;
		blank_from_ = NeverBlank;
	}

private:
	void start(const Vga& vga, Ticks scan_begin);
	// The tick, after the first visible dot, at which the beam reads unit (a pixel or a cell)
	// of scanline line: its first dot.
	Ticks read_at(int line, int unit) const
	{
		return static_cast<Ticks>(line) * TicksPerLine
			+ static_cast<Ticks>(unit) * (mode_ == VideoMode::Text ? 40 : 2 * TicksPerDot);
	}

	bool started_ = false;
	Ticks scan_begin_ = 0;
	VideoMode mode_ = VideoMode::Text;
	Ticks blank_from_ = NeverBlank;
	Cursor cursor_;
	// Whether a store reached a read of the beam in this frame.
	bool shown_ = false;
	// What every read of the frame takes, one row per scanline: mode 13h's bytes (320 x 400)
	// or text mode's cells (80 x 400); then the scanlines as indices, and memory as last read.
	std::vector<std::uint8_t> reads_;
	std::vector<std::uint16_t> cell_reads_;
	std::vector<std::uint8_t> scanlines_;
	std::vector<std::uint8_t> pixels_;
	TextCells cells_{};
};

} // namespace machine
