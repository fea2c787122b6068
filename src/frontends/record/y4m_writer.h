#pragma once
// YUV4MPEG2 raw video at the VGA's own rate, given as the fraction 35043:500 frames a second,
// for ffmpeg and players to read and turn into MP4 or WebM. The picture is 4:4:4 (no chroma
// shared between pixels, so the 1-pixel lines keep their colours), limited-range BT.601 as
// every reader of the format assumes. A recording at the VGA's own size records the shape of
// its pixels, so players show it 4:3.

#include <array>
#include <cstdint>
#include <vector>

#include "frontends/record/file_sink.h"
#include "frontends/record/picture.h"

namespace record {

struct Yuv {
	std::uint8_t y;
	std::uint8_t u;
	std::uint8_t v;
	friend bool operator==(const Yuv&, const Yuv&) = default;
};

// A colour in limited-range BT.601, rounded to nearest.
Yuv to_yuv(const machine::Rgb& c);

class Y4mWriter : public PictureWriter {
public:
	// aspect_w:aspect_h is the shape of a pixel (1:1 square).
	Y4mWriter(FileSink& sink, int width, int height, int aspect_w, int aspect_h);

	void add(const Picture& picture) override;
	void finish() override {}
	std::uint64_t file_frames() const override { return frames_; }

private:
	FileSink& sink_;
	std::uint64_t frames_ = 0;
	int width_;
	int height_;
	std::vector<std::uint8_t> frame_;
};

} // namespace record
