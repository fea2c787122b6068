#pragma once
// A recorded stretch of the show, kept as the VGA sends it: each frame's indices and its 256
// colours. Frames that repeat the one before are kept once with a count, and a frame keeps
// only the rectangle of indices that changed, so palette animation costs 768 bytes a frame.
//
// The clip is a queue: the front end adds frames at one end, the encoder takes finished
// pictures from the other as it goes, so a recording holds only what the encoder has not
// taken yet, whatever its length. The two ends may be on different threads.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "frontends/record/picture.h"
#include "machine/clock.h"
#include "machine/vga/frame.h"

namespace record {

// One picture as the clip keeps it: its size and colours, the VGA frames it stays on screen,
// and the rectangle of indices that changed from the picture before (all of it when the size
// changed or it is the first).
struct StoredPicture {
	int width = 0;
	int height = 0;
	std::array<machine::Rgb, 256> colours{};
	std::uint32_t frames = 0;
	int x = 0;
	int y = 0;
	int w = 0;
	int h = 0;
	std::vector<std::uint8_t> changed;
	// A frame whose colours changed under the beam: the writes the beam met, with the mode
	// and the pixel mask at its first dot; its indices are then before the pixel mask (a
	// frame of one set of colours keeps them after it).
	machine::VideoMode mode = machine::VideoMode::Graphics;
	std::uint8_t pixel_mask = 0xFF;
	std::vector<machine::DacChange> beam_changes;
	// Drawn as the beam drew it (writes, memory changed under the beam, or blanking): its
	// indices are then one row a scanline (320 x 400 in mode 13h), and the frame is black
	// from blank_from on.
	bool beam = false;
	machine::Ticks blank_from = machine::NeverBlank;
	// How the machine timed the DAC: in beam timing a recording at the VGA's own size holds
	// every dot.
	machine::DacTiming timing = machine::DacTiming::Frame;

	// Roughly what it takes in memory.
	std::size_t bytes() const
	{
		return sizeof *this + changed.size() + beam_changes.size() * sizeof(machine::DacChange);
	}
};

// Pictures wait in the queue up to this many bytes before a front end adding frames waits for
// the encoder (only when the encoder has a thread of its own).
constexpr std::size_t QueueBytes = 64u << 20;

class Clip {
public:
	Clip() = default;
	Clip(const Clip&) = delete;
	Clip& operator=(const Clip&) = delete;

	// Appends the frame, which must come right after the last one added.
	void add(const machine::Frame& frame);

	bool empty() const { return frames_ == 0; }
	// VGA frames in the clip, and the pictures they make.
	std::uint64_t frames() const { return frames_; }
	std::size_t pictures() const { return pictures_; }
	machine::Ticks first_time() const { return first_time_; }
	std::uint64_t first_number() const { return first_number_; }
	// The size of the first frame, which the recording takes.
	int width() const { return first_width_; }
	int height() const { return first_height_; }

	// Pictures waiting in the queue for the encoder.
	std::size_t waiting() const;

	// No frame comes after this: the last picture joins the queue.
	void close();

	// Whether add may wait for the queue to shrink: only when another thread takes from it.
	void set_waits(bool waits) { waits_ = waits; }

	// The queue as the encoder sees it: VGA frames added so far, and whether the clip is closed.
	struct State {
		std::uint64_t frames = 0;
		bool closed = false;
	};
	// Whether the encoder can take this picture now, given the state of the clip.
	using Ready = std::function<bool(const StoredPicture& picture, const State& state)>;

	enum class Take { Taken, NotYet, Ended };
	// Moves the oldest picture of the queue to picture when ready says so; the state goes to
	// state. With wait, waits until it can, or until the clip is closed and empty (Ended) or
	// stop is called; without, says NotYet at once.
	Take take(StoredPicture& picture, State& state, const Ready& ready, bool wait);

	// A taker waiting now, or later, gets Ended.
	void stop();

private:
	// A text frame that repeats the cells, cursor and blink of the one before is the same
	// picture: known without drawing it.
	bool same_text(const machine::Frame& frame) const;
	// A frame that is not a repeat of the text screen before.
	void add_picture(const machine::Frame& frame);
	// The picture being added to joins the queue.
	void queue_current();

	// What the adding side keeps.
	StoredPicture current_;
	bool has_current_ = false;
	std::vector<std::uint8_t> last_;
	bool last_text_ = false;
	machine::TextCells last_cells_{};
	machine::Cursor last_cursor_;
	bool last_cursor_shown_ = false;
	bool last_blink_shown_ = false;
	std::uint8_t last_mask_ = 0xFF;
	std::vector<std::uint8_t> incoming_;
	std::uint64_t frames_ = 0;
	std::size_t pictures_ = 0;
	machine::Ticks first_time_ = 0;
	std::uint64_t first_number_ = 0;
	int first_width_ = 0;
	int first_height_ = 0;
	bool waits_ = false;

	// What both sides share.
	mutable std::mutex mutex_;
	std::condition_variable changed_;
	std::deque<StoredPicture> queue_;
	std::size_t queued_bytes_ = 0;
	State state_;
	bool stopped_ = false;
};

// Plays the pictures of a clip back one by one at one output size. Frames of another size
// (the other video mode) are scaled to it, each output pixel taking the source pixel under its
// centre, as both modes fill the same screen.
class Playback {
public:
	Playback(int width, int height);

	// The next picture of the clip as it looks, valid until the next call while stored lives.
	void show(const StoredPicture& stored, Picture& picture);

private:
	void scale_to_output(int source_w, int source_h);
	void show_beam(const StoredPicture& stored, Picture& picture);

	int width_;
	int height_;
	int source_w_ = 0;
	int source_h_ = 0;
	std::vector<std::uint8_t> source_;
	std::vector<std::uint8_t> output_;
	// A picture that changed under the beam, drawn at the output size, and as indices when it
	// shows at most 256 colours.
	std::vector<std::uint32_t> drawn_;
	std::vector<std::uint8_t> drawn_indices_;
	std::vector<machine::Rgb> drawn_colours_;
	bool after_beam_ = false;
	std::vector<int> column_of_;
	std::vector<int> row_of_;
	int mapped_w_ = 0;
	int mapped_h_ = 0;
};

} // namespace record
