/*
 * Keeps a frame whose pointers lead into storage owned by the copy. Whatever changes that storage
 * must end with point(), which leads the frame's pointers back to it; assign and both copy
 * operations do.
 */
#include "frontends/picture/frame_copy.h"

#include <algorithm>

namespace frontends {

FrameCopy::FrameCopy(const machine::Frame& frame)
{
	assign(frame);
}

void FrameCopy::assign(const machine::Frame& frame)
{
	// This also copies the source's pointers, which stay in frame_ until point() replaces them.
	frame_ = frame;
	changes_.assign(frame.changes.begin(), frame.changes.end());
	if (frame.pixels != nullptr) {
		pixels_.assign(frame.pixels, frame.pixels + machine::GraphicsWidth * machine::GraphicsHeight);
	} else {
		pixels_.clear();
	}
	if (frame.scanlines != nullptr) {
		const int across = frame.mode == machine::VideoMode::Text ? machine::TextVisibleDots : machine::GraphicsWidth;
		scanlines_.assign(frame.scanlines, frame.scanlines + across * machine::VisibleLines);
	} else {
		scanlines_.clear();
	}
	// Without cells the old cells_ stay, but frame_.cells is null then and comparison passes them
	// over.
	if (frame.cells != nullptr) {
		cells_ = *frame.cells;
	}
	point();
}

// A memberwise copy would leave frame_ pointing into other's buffers. As only copying is declared,
// a move copies too.
FrameCopy::FrameCopy(const FrameCopy& other)
	: frame_(other.frame_), pixels_(other.pixels_), scanlines_(other.scanlines_), cells_(other.cells_),
	  changes_(other.changes_)
{
	point();
}

FrameCopy& FrameCopy::operator=(const FrameCopy& other)
{
	if (this != &other) {
		frame_ = other.frame_;
		pixels_ = other.pixels_;
		scanlines_ = other.scanlines_;
		cells_ = other.cells_;
		changes_ = other.changes_;
		point();
	}
	return *this;
}

void FrameCopy::point()
{
	// cells_ has no empty state, so the old pointer, read before it is replaced, tells whether
	// there are cells.
	const bool had_cells = frame_.cells != nullptr;
	frame_.pixels = pixels_.empty() ? nullptr : pixels_.data();
	frame_.scanlines = scanlines_.empty() ? nullptr : scanlines_.data();
	frame_.cells = had_cells ? &cells_ : nullptr;
	frame_.changes = changes_;
}

// Compares contents and not the pointers, which differ between any two copies that hold data.
bool operator==(const FrameCopy& a, const FrameCopy& b)
{
	const machine::Frame& x = a.frame_;
	const machine::Frame& y = b.frame_;
	return x.number == y.number && x.time == y.time && x.mode == y.mode && x.colours == y.colours
		&& x.pixel_mask == y.pixel_mask && a.changes_ == b.changes_ && a.pixels_ == b.pixels_
		&& a.scanlines_ == b.scanlines_ && x.blank_from == y.blank_from
		&& (x.cells != nullptr) == (y.cells != nullptr) && (x.cells == nullptr || a.cells_ == b.cells_)
		&& x.cursor == y.cursor && x.cursor_shown == y.cursor_shown && x.blink_shown == y.blink_shown;
}

} // namespace frontends
