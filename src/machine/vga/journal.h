#pragma once
// The DAC's registers as the beam meets them. A real VGA looks every dot's index up in the
// DAC as the beam draws it, so a colour register or the pixel mask written while a frame is
// scanned changes the picture from that dot on. The journal keeps the registers as they
// stood when the frame's first visible dot was drawn and every write made from then until
// the frame is handed over at the start of vertical sync, each with its tick.
//
// A write acts at the tick its port access begins (the tick a trace gives it); the access's
// time passes after it. A write at tick t shows from the first dot that begins at or after t.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/clock.h"
#include "machine/vga/dac.h"

namespace machine {

enum class VideoMode : std::uint8_t;

// When a DAC write shows: from the dot the beam is at (a real VGA), or for the whole frame
// handed over at the next vertical sync (the DAC as it stands then colours every dot).
enum class DacTiming { Beam, Frame };

// A register write the beam meets partway through a frame.
struct DacChange {
	Ticks at = 0;              // ticks after the frame's first visible dot (line 0, dot 0)
	bool pixel_mask = false;   // the pixel mask was written, else colour register `index`
	std::uint8_t index = 0;    // the colour register, or the pixel mask's new value
	Rgb colour;                // the register's new colour, eight-bit levels
	friend bool operator==(const DacChange&, const DacChange&) = default;
};

// Where on the screen a change first shows: a scanline (0-399) and a dot of it (0-639 in
// mode 13h, where pixel x is dots 2x and 2x + 1; 0-719 in text mode). A change made in the
// horizontal blanking shows from dot 0 of the next line.
struct BeamPosition {
	int line = 0;
	int dot = 0;
	friend bool operator==(const BeamPosition&, const BeamPosition&) = default;
};

BeamPosition first_shown(Ticks at, VideoMode mode);

// The last tick after a frame's first visible dot at which a write still shows in it: the
// start of the last visible dot of line 399 (in both modes).
constexpr Ticks LastVisibleTick = (VisibleLines - 1) * TicksPerLine + (VisibleDots - 1) * TicksPerDot;

class DacJournal {
public:
	// Before a write to the colour data or the pixel mask at now, in the frame whose first
	// visible dot was at scan_begin: keeps the registers as they stood then, once a frame.
	void before_write(const Dac& dac, Ticks scan_begin)
	{
		if (!started_ || scan_begin_ != scan_begin) {
			start(dac, scan_begin);
		}
	}
	// After before_write: what the write changed.
	void colour_written(Ticks now, const DacTransfer& transfer);
	void mask_written(Ticks now, std::uint8_t mask);

	// The frame being handed over: its registers at its first visible dot (levels expanded)
	// and the writes that show in it. Valid until the next call that changes the journal.
	bool started() const { return started_; }
	const Dac& at_start() const { return start_; }
	std::span<const DacChange> visible_changes() const;

	// The frame has been handed over; writes from now on belong to the next one.
	void end_frame() { started_ = false; changes_.clear(); }

private:
	void start(const Dac& dac, Ticks scan_begin);

	bool started_ = false;
	Ticks scan_begin_ = 0;
	Dac start_;
	std::vector<DacChange> changes_;
};

} // namespace machine
