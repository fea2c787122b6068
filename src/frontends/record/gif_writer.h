#pragma once
// GIF: every frame with its own exact colours. GIF counts time in hundredths of a second and
// players show frames of under 2/100 s far too slowly, so the VGA's 70.086 frames a second
// are sampled on a grid of frame_cs hundredths (2 by default, 50 a second): each GIF frame
// shows the VGA frame on screen at the middle of its slot. The slots are whole hundredths
// from the start of the clip; the last one takes the remainder, so the delays add up to the
// clip's length rounded to 1/100 s and no rounding piles up. Only the last slot depends on the
// clip's length, so pictures are written as they come, each once the clip is long enough that
// no slot it shows can be the last. Frames that look the same as the
// one before are merged into one longer frame, and a frame stores only the rectangle whose
// colours changed (what stays inside it is transparent, when the frame leaves an entry free).
// Its colour table is the first frame's (the file's global one) or its own: the 256 colours,
// or, when it uses at most 128, just those.

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/record/file_sink.h"
#include "frontends/record/picture.h"
#include "frontends/record/screen.h"

struct GifFileType;

namespace record {

// The clip's length in hundredths of a second, to the nearest.
std::uint64_t clip_centiseconds(std::uint64_t vga_frames);

class GifWriter : public PictureWriter {
public:
	GifWriter(FileSink& sink, int width, int height, int frame_cs);
	~GifWriter() override;
	GifWriter(const GifWriter&) = delete;
	GifWriter& operator=(const GifWriter&) = delete;

	// Whether a picture that ends end VGA frames into the clip is written the same whatever the
	// clip's length, now that it has known_frames.
	bool settled(std::uint64_t end, std::uint64_t known_frames) const override;
	// The clip is total_frames long, which lays out its last slot: before the pictures not
	// yet settled.
	void set_length(std::uint64_t total_frames) override;

	void add(const Picture& picture) override;
	void finish() override;

	// GIF frames that showed more than 256 colours, written with the nearest of 256.
	std::uint64_t inexact_frames() const override { return inexact_frames_; }
	std::uint64_t file_frames() const override { return images_; }

private:
	std::uint64_t boundary(std::uint64_t slot) const;
	std::uint64_t sample(std::uint64_t slot) const;
	// False when it showed nothing new.
	bool emit(const Picture& picture, std::uint64_t delay_cs);
	void merge_same_colours(std::vector<std::uint8_t>& indices, const machine::Rgb* colours) const;
	// The transparent entry the rectangle's unchanged pixels now have, or -1.
	int leave_unchanged(const Rect& rect, std::vector<std::uint8_t>& indices) const;
	void open(const machine::Rgb* colours);
	void flush();
	void put_image(const Rect& rect, const std::uint8_t* indices, const std::vector<machine::Rgb>& colours,
		std::uint16_t delay_cs, int transparent);
	void check(int result, const char* what);

	FileSink& sink_;
	int width_;
	int height_;
	int frame_cs_;
	// Until the length is set, every slot is a whole one.
	std::uint64_t total_cs_ = 0;
	std::uint64_t slots_ = UINT64_MAX;
	std::uint64_t next_slot_ = 0;
	std::uint64_t frame_at_ = 0; // VGA frames before the picture being added
	Screen screen_;
	GifFileType* gif_ = nullptr;
	// A picture of more than 256 colours as the nearest of 256.
	std::vector<std::uint8_t> nearest_indices_;
	std::vector<machine::Rgb> nearest_colours_;
	std::uint64_t inexact_frames_ = 0;
	std::uint64_t images_ = 0; // images put into the file
	std::vector<machine::Rgb> global_;

	// The frame written last is held until the next one shows its length.
	struct Pending {
		bool held = false;
		Rect rect;
		std::vector<std::uint8_t> indices;
		std::vector<machine::Rgb> colours;
		std::uint64_t delay_cs = 0;
		int transparent = -1; // the index that leaves the pixel as it was, if any
	};
	void compact(Pending& frame) const;

	std::vector<std::uint8_t> changed_; // one byte a pixel: 1 where the last frame changed it
	Pending pending_;
};

} // namespace record
