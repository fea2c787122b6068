#pragma once
// The picture a front end shows last, kept as the state it is drawn from (mode, colours,
// pixel mask, the frame buffer or the text cells and cursor), to tell whether a frame shows
// the same picture again and need not be drawn.

#include <array>
#include <cstdint>
#include <vector>

#include "machine/vga/frame.h"

namespace frontends {

class LastPicture {
public:
	// Whether frame draws, pixel for pixel and colour for colour, what the last kept frame
	// drew. False before any frame was kept, and for frames whose colours changed under the
	// beam (which keep() does not keep).
	bool same(const machine::Frame& frame) const;

	void keep(const machine::Frame& frame);
	void forget() { kept_ = false; }

private:
	bool kept_ = false;
	machine::VideoMode mode_ = machine::VideoMode::Text;
	std::array<machine::Rgb, 256> colours_{};
	std::uint8_t pixel_mask_ = 0xFF;
	std::vector<std::uint8_t> pixels_;
	machine::TextCells cells_{};
	bool cursor_drawn_ = false;
	machine::Cursor cursor_;
	bool blink_shown_ = false;
};

} // namespace frontends
