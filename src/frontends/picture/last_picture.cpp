#include "frontends/picture/last_picture.h"

#include <algorithm>
#include <cstring>

namespace frontends {

namespace {

constexpr std::size_t FrameBufferBytes = machine::GraphicsWidth * machine::GraphicsHeight;

// The cursor covers some scan lines of a cell on the screen in this frame.
bool cursor_drawn(const machine::Frame& frame)
{
	const machine::Cursor& c = frame.cursor;
	return frame.cursor_shown && c.row >= 0 && c.row < machine::TextRows && c.column >= 0
		&& c.column < machine::TextColumns && c.first_line <= c.last_line && c.first_line < machine::CellHeight
		&& c.last_line >= 0;
}

// Some cell blinks: its attribute has bit 7.
bool any_blinking(const machine::TextCells& cells)
{
	return std::any_of(cells.begin(), cells.end(), [](std::uint16_t cell) { return (cell & 0x8000) != 0; });
}

} // namespace

bool LastPicture::same(const machine::Frame& frame) const
{
	// A frame whose colours changed under the beam is never the same as another.
	if (!kept_ || !frame.one_palette() || frame.mode != mode_ || frame.pixel_mask != pixel_mask_ || frame.colours != colours_) {
		return false;
	}
	if (frame.mode == machine::VideoMode::Graphics) {
		return std::memcmp(frame.pixels, pixels_.data(), FrameBufferBytes) == 0;
	}
	if (*frame.cells != cells_) {
		return false;
	}
	const bool drawn = cursor_drawn(frame);
	if (drawn != cursor_drawn_ || (drawn && !(frame.cursor == cursor_))) {
		return false;
	}
	return frame.blink_shown == blink_shown_ || !any_blinking(cells_);
}

void LastPicture::keep(const machine::Frame& frame)
{
	kept_ = frame.one_palette();
	mode_ = frame.mode;
	colours_ = frame.colours;
	pixel_mask_ = frame.pixel_mask;
	if (frame.mode == machine::VideoMode::Graphics) {
		pixels_.assign(frame.pixels, frame.pixels + FrameBufferBytes);
	} else {
		cells_ = *frame.cells;
		cursor_drawn_ = cursor_drawn(frame);
		cursor_ = frame.cursor;
		blink_shown_ = frame.blink_shown;
	}
}

} // namespace frontends
