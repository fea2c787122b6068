/*
 * Records frames as a queue of pictures, each holding only the rectangle of indices that differs
 * from the picture before, and rebuilds them for output. Clip::add lengthens the current picture
 * while frames look the same and queues it when one differs; close queues the last. Playback::show
 * lays each rectangle over the indices it has built up, so pictures must be shown in the order
 * taken, with none skipped. The mutex guards the queue and its byte count, but not the current
 * picture, so add and close must not overlap.
 */
#include "frontends/record/clip.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "frontends/picture/colour_table.h"
#include "machine/vga/vga.h"

namespace record {

namespace {

struct Bounds {
	int x = 0;
	int y = 0;
	int w = 0;
	int h = 0;
};

// The smallest rectangle holding every index that differs between a and b (w = 0: none).
Bounds changed_bounds(const std::uint8_t* a, const std::uint8_t* b, int width, int height)
{
	const auto row = [&](const std::uint8_t* p, int y) { return p + static_cast<std::ptrdiff_t>(y) * width; };
	const auto w = static_cast<std::size_t>(width);
	// Palette animation leaves the indices alone: one comparison of the whole says so.
	if (std::memcmp(a, b, w * static_cast<std::size_t>(height)) == 0) {
		return {};
	}
	int top = 0;
	while (top < height && std::memcmp(row(a, top), row(b, top), w) == 0) {
		++top;
	}
	if (top == height) {
		return {};
	}
	// Row top is known to differ, so the search from below can stop there.
	int bottom = height - 1;
	while (bottom > top && std::memcmp(row(a, bottom), row(b, bottom), w) == 0) {
		--bottom;
	}
	// Both start outside the picture, so the first row sets them; later rows are searched only as
	// far as they could widen the result. Differences at columns 5 to 9 in one row and 3 to 7 in
	// the next give left 3, right 9, width 7.
	int left = width;
	int right = -1;
	for (int y = top; y <= bottom; ++y) {
		const std::uint8_t* p = row(a, y);
		const std::uint8_t* q = row(b, y);
		int x = 0;
		while (x < left && p[x] == q[x]) {
			++x;
		}
		left = std::min(left, x);
		int r = width - 1;
		while (r > right && p[r] == q[r]) {
			--r;
		}
		right = std::max(right, r);
	}
	return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace

// A shortcut that spares rendering an unchanged text screen. It may say no too often, for instance
// when the blink phase turns but nothing blinks: add_picture then compares the rendered indices
// and can still merge the frame. It reads current_, so add asks has_current_ first.
bool Clip::same_text(const machine::Frame& frame) const
{
	return last_text_ && frame.mode == machine::VideoMode::Text && *frame.cells == last_cells_
		&& frame.cursor.row == last_cursor_.row
		&& frame.cursor.column == last_cursor_.column && frame.cursor.first_line == last_cursor_.first_line
		&& frame.cursor.last_line == last_cursor_.last_line && frame.cursor_shown == last_cursor_shown_
		&& frame.blink_shown == last_blink_shown_ && frame.pixel_mask == last_mask_
		&& frame.colours == current_.colours && frame.one_palette() && !current_.beam;
}

void Clip::add(const machine::Frame& frame)
{
	assert(!state_.closed);
	if (has_current_ && same_text(frame)) {
		assert(frame.number == first_number_ + frames_);
		++current_.frames;
	} else {
		add_picture(frame);
	}
	// Counted only after add_picture, whose assertion expects frames_ to be the number of frames
	// before this one.
	++frames_;
	std::unique_lock lock(mutex_);
	state_.frames = frames_;
	changed_.notify_all();
	// A taker that cannot keep up holds the adder back rather than letting the queue grow.
	if (waits_) {
		// The limit is tested after queueing, so the queue can exceed it by the last picture.
		// stop() also ends this wait.
		changed_.wait(lock, [&] { return queued_bytes_ <= QueueBytes || stopped_; });
	}
}

void Clip::add_picture(const machine::Frame& frame)
{
	last_text_ = frame.mode == machine::VideoMode::Text;
	if (last_text_) {
		last_cells_ = *frame.cells;
		last_cursor_ = frame.cursor;
		last_cursor_shown_ = frame.cursor_shown;
		last_blink_shown_ = frame.blink_shown;
		last_mask_ = frame.pixel_mask;
	}
	const int width = frame.width();
	// A frame whose memory changed under the beam keeps the indices of every scanline.
	const int height = frame.scanlines != nullptr ? machine::VisibleLines : frame.height();
	const auto count = static_cast<std::size_t>(width * height);
	const std::uint8_t* indices = frame.scanlines != nullptr ? frame.scanlines : frame.pixels;
	// A frame whose colours changed under the beam keeps its indices before the pixel mask,
	// which the beam met as it changed.
	const bool beam = !frame.one_palette();
	// Text always has to be rendered to indices; graphics only when a constant mask must be worked
	// into them. Otherwise the frame's own pixels are read in place.
	if (frame.scanlines == nullptr
		&& (frame.mode != machine::VideoMode::Graphics || (frame.pixel_mask != 0xFF && !beam))) {
		machine::Frame unmasked = frame;
		if (beam) {
			unmasked.pixel_mask = 0xFF;
		}
		incoming_.resize(count);
		machine::render_indices(unmasked, incoming_.data());
		indices = incoming_.data();
	}
	if (!has_current_) {
		first_time_ = frame.time;
		first_number_ = frame.number;
		first_width_ = width;
		first_height_ = height;
	}
	assert(frame.number == first_number_ + frames_);

	const bool same_size = has_current_ && current_.width == width && current_.height == height;
	Bounds bounds{0, 0, width, height};
	if (same_size) {
		bounds = changed_bounds(last_.data(), indices, width, height);
		// The same indices, colours and writes: the same picture.
		if (bounds.w == 0 && current_.colours == frame.colours && current_.pixel_mask == frame.pixel_mask
			&& current_.beam == beam && current_.blank_from == frame.blank_from && std::equal(current_.beam_changes.begin(), current_.beam_changes.end(), frame.changes.begin(),
				frame.changes.end())) {
			++current_.frames;
			return;
		}
	}
	// Every comparison with current_ has to be done by now, since queue_current leaves it empty.
	if (has_current_) {
		queue_current();
	}
	has_current_ = true;
	++pictures_;
	current_.width = width;
	current_.height = height;
	current_.colours = frame.colours;
	current_.mode = frame.mode;
	current_.pixel_mask = frame.pixel_mask;
	current_.beam_changes.assign(frame.changes.begin(), frame.changes.end());
	current_.beam = beam;
	current_.blank_from = frame.blank_from;
	current_.timing = frame.timing;
	current_.frames = 1;
	current_.x = bounds.x;
	current_.y = bounds.y;
	current_.w = bounds.w;
	current_.h = bounds.h;
	// When only colours changed the rectangle is empty and the picture stores no indices at all.
	current_.changed.resize(static_cast<std::size_t>(bounds.w * bounds.h));
	for (int y = 0; y < bounds.h; ++y) {
		std::memcpy(current_.changed.data() + static_cast<std::ptrdiff_t>(y) * bounds.w,
			indices + static_cast<std::ptrdiff_t>(bounds.y + y) * width + bounds.x, static_cast<std::size_t>(bounds.w));
	}
	if (same_size) {
		for (int y = 0; y < bounds.h; ++y) {
			const auto at = static_cast<std::ptrdiff_t>(bounds.y + y) * width + bounds.x;
			std::memcpy(last_.data() + at, indices + at, static_cast<std::size_t>(bounds.w));
		}
	} else {
		last_.assign(indices, indices + count);
	}
}

// Call without holding mutex_, which is taken here. The bytes are counted before the move empties
// current_. Takers are not woken: add and close do that afterwards.
void Clip::queue_current()
{
	const std::lock_guard lock(mutex_);
	queued_bytes_ += current_.bytes();
	queue_.push_back(std::move(current_));
	current_ = StoredPicture{};
}

std::size_t Clip::waiting() const
{
	const std::lock_guard lock(mutex_);
	return queue_.size();
}

// The current picture is otherwise queued only when a different one follows, so the last one goes
// in here. A second call queues nothing.
void Clip::close()
{
	if (has_current_ && !state_.closed) {
		queue_current();
	}
	const std::lock_guard lock(mutex_);
	state_.closed = true;
	changed_.notify_all();
}

// Unlike close(), this abandons what is still queued: take() returns Ended at once, and a waiting
// adder goes on.
void Clip::stop()
{
	const std::lock_guard lock(mutex_);
	stopped_ = true;
	changed_.notify_all();
}

// ready runs with mutex_ held, so it must not call back into this Clip; it is not asked while the
// queue is empty. state is filled in whatever the outcome.
Clip::Take Clip::take(StoredPicture& picture, State& state, const Ready& ready, bool wait)
{
	std::unique_lock lock(mutex_);
	for (;;) {
		state = state_;
		if (stopped_ || (queue_.empty() && state_.closed)) {
			return Take::Ended;
		}
		if (!queue_.empty() && ready(queue_.front(), state_)) {
			break;
		}
		if (!wait) {
			return Take::NotYet;
		}
		changed_.wait(lock);
	}
	picture = std::move(queue_.front());
	queue_.pop_front();
	// Balances queue_current only if bytes() is the same after the move as before it.
	queued_bytes_ -= picture.bytes();
	changed_.notify_all();
	return Take::Taken;
}

Playback::Playback(int width, int height) : width_(width), height_(height)
{
	output_.resize(static_cast<std::size_t>(width * height));
}

void Playback::scale_to_output(int source_w, int source_h)
{
	if (mapped_w_ != source_w || mapped_h_ != source_h) {
		column_of_.resize(static_cast<std::size_t>(width_));
		row_of_.resize(static_cast<std::size_t>(height_));
		// The text screen into 640 dots (or a multiple): each cell's first eight columns, as a
		// VGA shows 8-dot characters; anything else takes the column under each pixel's centre.
		const int text_w = machine::TextColumns * machine::CellWidth;
		const int eight_dot_w = machine::TextColumns * 8;
		const bool eight_dot = source_w == text_w && width_ % eight_dot_w == 0;
		for (int x = 0; x < width_; ++x) {
			// From 320 columns to 640, x = 1 gives 3 * 320 / 1280 = 0 and x = 2 gives 5 * 320 /
			// 1280 = 1.
			int column = (2 * x + 1) * source_w / (2 * width_);
			if (eight_dot) {
				// At width 1280, x = 19 is dot 9: the second cell's second column, 9 + 1 = 10.
				// Column 8, the first cell's ninth, is never used.
				const int dot = x / (width_ / eight_dot_w);
				column = dot / 8 * machine::CellWidth + dot % 8;
			}
			column_of_[static_cast<std::size_t>(x)] = column;
		}
		for (int y = 0; y < height_; ++y) {
			row_of_[static_cast<std::size_t>(y)] = (2 * y + 1) * source_h / (2 * height_);
		}
		mapped_w_ = source_w;
		mapped_h_ = source_h;
	}
	for (int y = 0; y < height_; ++y) {
		const std::uint8_t* in = source_.data() + static_cast<std::ptrdiff_t>(row_of_[static_cast<std::size_t>(y)]) * source_w;
		std::uint8_t* out = output_.data() + static_cast<std::ptrdiff_t>(y) * width_;
		for (int x = 0; x < width_; ++x) {
			out[x] = in[column_of_[static_cast<std::size_t>(x)]];
		}
	}
}

void Playback::show_beam(const StoredPicture& stored, Picture& picture)
{
	// Each output pixel the colour of the dot under its centre, as the beam drew it.
	const auto count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
	drawn_.resize(count);
	machine::Scan scan{stored.mode, source_.data(), &stored.colours, stored.pixel_mask, stored.beam_changes};
	scan.per_scanline = stored.mode == machine::VideoMode::Graphics && stored.height == machine::VisibleLines;
	scan.blank_from = stored.blank_from;
	machine::render_scan(scan, width_, height_, drawn_.data());
	// index_colours numbers the colours afresh for each picture, so these indices cannot be
	// compared with the last ones.
	picture.same_indices = false;
	drawn_indices_.resize(count);
	if (frontends::index_colours(drawn_.data(), count, drawn_indices_.data(), drawn_colours_)) {
		drawn_colours_.resize(256);
		picture.indices = drawn_indices_.data();
		picture.colours = drawn_colours_.data();
		return;
	}
	picture.indices = nullptr;
	picture.colours = nullptr;
	picture.pixels = drawn_.data();
}

// The Picture points into stored and into this object's buffers: it holds only while stored lives
// and until the next show().
void Playback::show(const StoredPicture& stored, Picture& picture)
{
	bool changed = stored.w > 0;
	if (stored.width != source_w_ || stored.height != source_h_) {
		source_w_ = stored.width;
		source_h_ = stored.height;
		source_.assign(static_cast<std::size_t>(source_w_ * source_h_), 0);
		changed = true;
	}
	// Done for beam pictures too, since the next rectangle builds on these indices.
	for (int y = 0; y < stored.h; ++y) {
		std::memcpy(source_.data() + static_cast<std::ptrdiff_t>(stored.y + y) * source_w_ + stored.x,
			stored.changed.data() + static_cast<std::ptrdiff_t>(y) * stored.w, static_cast<std::size_t>(stored.w));
	}
	picture.width = width_;
	picture.height = height_;
	picture.colours = stored.colours.data();
	picture.pixels = nullptr;
	picture.frames = stored.frames;
	if (stored.beam) {
		show_beam(stored, picture);
		// The picture after it has indices of its own again.
		after_beam_ = true;
		return;
	}
	// show_beam does not update output_, so after a beam picture the indices must be scaled again
	// even if the new picture changes only colours.
	changed = changed || after_beam_;
	after_beam_ = false;
	picture.same_indices = !changed;
	if (source_w_ == width_ && source_h_ == height_) {
		picture.indices = source_.data();
	} else {
		// Only the colours changed: the scaled indices still stand.
		if (changed) {
			scale_to_output(source_w_, source_h_);
		}
		picture.indices = output_.data();
	}
}

} // namespace record
