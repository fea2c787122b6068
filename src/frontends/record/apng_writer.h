#pragma once
// Animated PNG, lossless, every frame at the VGA's own rate: a frame's delay is the fraction
// 500/35043 s a VGA frame (1/70.086 s exactly) times the frames it stays on screen.
//
// All frames of an APNG share one palette, and palette animation changes what the indices
// mean every frame, so a clip that shows more than 256 colours in all is stored as true
// colour; one that shows 256 or fewer is indexed with those colours. Each frame after the
// first stores only the rectangle whose colours changed, drawn over the frame before, and
// frames that look the same as the one before are merged into one longer frame. In true
// colour, the pixels of the rectangle that keep their colour are transparent, so that they
// leave the frame before as it was: tRNS names one colour as transparent, one the VGA never
// shows (its levels come from six bits) and the first frame does not show either.
//
// libpng as Debian builds it writes no APNG chunks (acTL, fcTL, fdAT), so they are written
// here by hand: true colour scanlines are compressed by deflate.h's encoder, indexed ones by
// zlib, which computes the chunks' CRCs too.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontends/record/file_sink.h"
#include "frontends/record/picture.h"
#include "frontends/record/screen.h"

namespace record {

// The colours a clip shows, in order of appearance, counted picture by picture while there
// are no more than 256 of them.
class ShownColours {
public:
	// Counts the colours of the pixels of picture. False once the clip has shown more than 256.
	bool add(const Picture& picture);

	bool over() const { return over_; }
	// In order of appearance; all of them unless over.
	const std::vector<machine::Rgb>& colours() const { return colours_; }

private:
	std::vector<machine::Rgb> colours_;
	std::unordered_map<std::uint32_t, std::size_t> seen_;
	std::array<bool, 256> used_{};
	bool over_ = false;
};

// The shape of a pixel as the pHYs chunk holds it, x and y; equal for square.
struct PixelShape {
	std::uint32_t x = 1;
	std::uint32_t y = 1;
};

class ApngWriter : public PictureWriter {
public:
	// palette: the clip's colours for an indexed file; empty for true colour. frame_count: the
	// frames the file will have, when known before the first (what cannot seek back needs
	// it); 0: counted, and filled in at the end.
	ApngWriter(FileSink& sink, int width, int height, std::vector<machine::Rgb> palette, PixelShape shape,
		int compression_level, std::uint32_t frame_count = 0);

	// From now on only counts the frames a file of the pictures would have: nothing is
	// compressed or written.
	void count_only() { counting_ = true; }

	void add(const Picture& picture) override;
	void finish() override;

	// Frames written (fcTL chunks).
	std::uint32_t frames_written() const { return frames_written_; }
	std::uint64_t file_frames() const override { return frames_written_; }
	// Pictures that showed the transparent colour, which no VGA frame does: written with the
	// nearest colour.
	std::uint64_t inexact_frames() const override { return inexact_frames_; }

private:
	void chunk(const char type[4], const std::string& data);
	std::string animation_control() const;
	void flush();
	void write_frame(const Rect& rect, const std::vector<std::uint8_t>& pixels, std::uint32_t vga_frames, bool over);
	void true_colour_pixels(const Rect& rect, bool over);
	std::string compress(const Rect& rect, const std::vector<std::uint8_t>& pixels);

	FileSink& sink_;
	int width_;
	std::vector<machine::Rgb> palette_;
	int bytes_per_pixel_;
	int level_;
	Screen screen_;
	std::uint64_t control_at_ = 0; // where acTL is, to fill in the frame count at the end
	std::uint32_t sequence_ = 0;
	std::uint32_t frames_written_ = 0;
	std::uint32_t frame_count_ = 0;
	bool counting_ = false;
	std::unordered_map<std::uint32_t, std::uint8_t> index_of_; // colour to palette entry
	// True colour: the transparent colour, chosen at the first picture, and which pixels of
	// the last picture changed colour.
	bool first_ = true;
	std::uint32_t transparent_ = 0x010101;
	std::vector<std::uint8_t> changed_;
	std::uint64_t inexact_frames_ = 0;

	struct Pending {
		bool held = false;
		Rect rect;
		std::vector<std::uint8_t> pixels; // the rectangle's pixels, ready for the filter
		std::uint64_t vga_frames = 0;
		bool over = false; // drawn over the frame before, transparent pixels keeping it
	};
	Pending pending_;
	std::vector<std::uint8_t> filtered_;
	std::vector<std::uint8_t> zeros_;
};

} // namespace record
