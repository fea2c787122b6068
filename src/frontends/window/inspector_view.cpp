/*
 * Holds the state behind the panel and paints it on demand. frame() and the pointer methods update
 * view_ and set changed_; paint() clears changed_, draws, and keeps a copy of what it drew in
 * drawn_ for the next comparison. While the inspector is shown, the kept frame is replaced only
 * when its indices differ, and the pointed pixel's colour is refreshed from the newest frame.
 * view_ and drawn_ point at inspections held by this same object.
 */
#include "frontends/window/inspector_view.h"

#include <cstring>
#include <utility>

namespace window {

namespace {

// Whether two frames show the same indices everywhere (their colours aside).
bool same_indices(const machine::Frame& a, const machine::Frame& b)
{
	// The mask decides which register a pixel's value selects, so equal pixels under different
	// masks are not the same indices.
	if (a.mode != b.mode || a.pixel_mask != b.pixel_mask) {
		return false;
	}
	if (a.mode == machine::VideoMode::Graphics) {
		return a.pixels != nullptr && b.pixels != nullptr
			&& std::memcmp(a.pixels, b.pixels, machine::GraphicsWidth * machine::GraphicsHeight) == 0;
	}
	return a.cells != nullptr && b.cells != nullptr && *a.cells == *b.cells && a.cursor == b.cursor
		&& a.cursor_shown == b.cursor_shown && a.blink_shown == b.blink_shown;
}

} // namespace

void InspectorView::toggle()
{
	shown_ = !shown_;
	changed_ = true;
	// With no earlier view to compare against, the next paint() draws the whole panel.
	drawn_.reset();
}

void InspectorView::frame(const machine::Frame& frame, std::string position)
{
	if (!shown_) {
		// Nothing is kept while hidden: the inspector costs nothing then.
		kept_.reset();
		return;
	}
	inspection_ = frontends::inspect(frame, watch_.written());
	view_.inspection = &inspection_;
	position_ = std::move(position);
	view_.position = position_;
	// The indices are kept for pointing at; a palette that moves (most frames) leaves them.
	if (!kept_ || !same_indices(kept_->frame(), frame)) {
		if (kept_) {
			kept_->assign(frame);
		} else {
			kept_.emplace(frame);
		}
		// marked_pixels() works from the kept frame; forgetting the register makes it gather the
		// pixels anew from this one.
		marked_for_.reset();
		refresh_pointed();
	} else if (view_.pixel) {
		// The same pixel, in this frame's colours.
		view_.pixel->colour = frame.colours[view_.pixel->index];
		view_.pixel->six_bit = {frontends::six_bit_level(view_.pixel->colour.red),
			frontends::six_bit_level(view_.pixel->colour.green), frontends::six_bit_level(view_.pixel->colour.blue)};
	}
	changed_ = true;
}

void InspectorView::set_position(std::string position)
{
	if (position != position_) {
		position_ = std::move(position);
		view_.position = position_;
		changed_ = true;
	}
}

void InspectorView::refresh_pointed()
{
	view_.pixel.reset();
	if (kept_ && pointer_in_picture_) {
		view_.pixel = frontends::point_at(kept_->frame(), pointer_in_picture_->first, pointer_in_picture_->second);
	}
}

void InspectorView::point_at_picture(int x, int y)
{
	if (pointer_in_picture_ && pointer_in_picture_->first == x && pointer_in_picture_->second == y
		&& !view_.pointed_register) {
		return;
	}
	pointer_in_picture_ = {x, y};
	view_.pointed_register.reset();
	refresh_pointed();
	changed_ = true;
}

void InspectorView::point_at_panel(int x, int y)
{
	const std::optional<std::uint8_t> index = register_at(x, y);
	// Moving within one cell, or over the panel outside the grid, changes nothing and asks for no
	// redraw.
	if (index == view_.pointed_register && !pointer_in_picture_) {
		return;
	}
	pointer_in_picture_.reset();
	view_.pixel.reset();
	view_.pointed_register = index;
	changed_ = true;
}

void InspectorView::point_away()
{
	if (!pointer_in_picture_ && !view_.pointed_register) {
		return;
	}
	pointer_in_picture_.reset();
	view_.pixel.reset();
	view_.pointed_register.reset();
	changed_ = true;
}

Rows InspectorView::paint(Canvas out, bool whole)
{
	if (!changed_ && !whole && drawn_) {
		return {};
	}
	changed_ = false;
	Rows rows{0, PanelHeight};
	if (drawn_ && !whole) {
		rows = redraw_panel(view_, *drawn_, out);
	} else {
		draw_panel(view_, out);
	}
	// Kept apart from the inspection the next frame brings.
	drawn_ = view_;
	if (view_.inspection != nullptr) {
		drawn_inspection_ = *view_.inspection;
		// The copied view still points at inspection_, which frame() overwrites. Left so,
		// redraw_panel() would compare the new inspection with itself and find no register
		// changed.
		drawn_->inspection = &drawn_inspection_;
	}
	return rows;
}

std::optional<std::uint8_t> InspectorView::marked_in_picture() const
{
	// marked_pixels() reads kept_ whenever this gives a register, so kept_ must be tested here: it
	// is empty after the inspector is shown until a frame arrives.
	return shown_ && kept_ ? view_.pointed_register : std::nullopt;
}

const std::vector<std::uint8_t>& InspectorView::marked_pixels()
{
	const std::optional<std::uint8_t> index = marked_in_picture();
	if (!index) {
		marked_pixels_.clear();
	} else if (marked_for_ != index) {
		marked_pixels_ = frontends::pixels_of(kept_->frame(), *index);
		marked_for_ = index;
	}
	return marked_pixels_;
}

} // namespace window
