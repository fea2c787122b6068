#pragma once
// A recorded stretch of the show, kept as the VGA sends it: each frame's indices and its 256
// colours. Frames that repeat the one before are kept once with a count, and a frame keeps
// only the rectangle of indices that changed, so palette animation costs 768 bytes a frame.

#include <array>
#include <cstdint>
#include <vector>

#include "frontends/record/picture.h"
#include "machine/clock.h"
#include "machine/vga/frame.h"

namespace record {

class Clip {
public:
	// Appends the frame, which must come right after the last one added.
	void add(const machine::Frame& frame);

	bool empty() const { return pictures_.empty(); }
	// VGA frames in the clip, and the pictures they make.
	std::uint64_t frames() const { return frames_; }
	std::size_t pictures() const { return pictures_.size(); }
	machine::Ticks first_time() const { return first_time_; }
	std::uint64_t first_number() const { return first_number_; }
	// The size of the first frame, which the recording takes.
	int width() const { return pictures_.empty() ? 0 : pictures_.front().width; }
	int height() const { return pictures_.empty() ? 0 : pictures_.front().height; }

private:
	friend class Playback;

	struct Stored {
		int width = 0;
		int height = 0;
		std::array<machine::Rgb, 256> colours{};
		std::uint32_t frames = 0;
		// The indices inside this rectangle changed from the picture before.
		int x = 0;
		int y = 0;
		int w = 0;
		int h = 0;
		std::vector<std::uint8_t> changed;
	};

	// A text frame that repeats the cells, cursor and blink of the one before is the same
	// picture: known without drawing it.
	bool same_text(const machine::Frame& frame) const;

	std::vector<Stored> pictures_;
	std::vector<std::uint8_t> last_;
	bool last_text_ = false;
	machine::TextCells last_cells_{};
	machine::Cursor last_cursor_;
	bool last_cursor_shown_ = false;
	bool last_blink_shown_ = false;
	std::uint8_t last_mask_ = 0xFF;
	std::vector<std::uint8_t> incoming_;
	std::uint64_t frames_ = 0;
	machine::Ticks first_time_ = 0;
	std::uint64_t first_number_ = 0;
};

// Plays a clip back picture by picture at one output size. Frames of another size (the other
// video mode) are scaled to it, each output pixel taking the source pixel under its centre,
// as both modes fill the same screen.
class Playback {
public:
	Playback(const Clip& clip, int width, int height);

	// The next picture, valid until the next call; false after the last.
	bool next(Picture& picture);

private:
	void scale_to_output(int source_w, int source_h);

	const Clip& clip_;
	int width_;
	int height_;
	std::size_t next_ = 0;
	int source_w_ = 0;
	int source_h_ = 0;
	std::vector<std::uint8_t> source_;
	std::vector<std::uint8_t> output_;
	std::vector<int> column_of_;
	std::vector<int> row_of_;
	int mapped_w_ = 0;
	int mapped_h_ = 0;
};

} // namespace record
