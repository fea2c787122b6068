/*
 * Writes pictures as uncompressed YUV video. The constructor writes the stream's header at once
 * and puts the frame marker at the front of frame_, where it stays; add fills the three planes
 * behind it and writes that one buffer once for each VGA frame the picture lasts.
 */
#include "frontends/record/y4m_writer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "machine/vga/frame.h"

namespace record {

Yuv to_yuv(const machine::Rgb& c)
{
	// Y = 16 + 219 (0.299 R + 0.587 G + 0.114 B) / 255; U and V scaled to 16..240 around 128.
	const int r = c.red;
	const int g = c.green;
	const int b = c.blue;
	// Integer division cuts towards zero, so negative values are rounded by their magnitude.
	const auto round_div = [](int n, int d) { return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d); };
	// The factors are scaled by 1000, as is the divisor 255. White gives 16 + 219 = 235, and its U
	// and V stay at 128 because their factors add up to 0.
	const int y = 16 + round_div(65'481 * r + 128'553 * g + 24'966 * b, 255'000);
	const int u = 128 + round_div(-37'797 * r - 74'203 * g + 112'000 * b, 255'000);
	const int v = 128 + round_div(112'000 * r - 93'786 * g - 18'214 * b, 255'000);
	return {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(v)};
}

Y4mWriter::Y4mWriter(FileSink& sink, int width, int height, int aspect_w, int aspect_h)
	: sink_(sink), width_(width), height_(height), frame_(6 + 3 * static_cast<std::size_t>(width * height))
{
	char header[128];
	const int length = std::snprintf(header, sizeof header,
		"YUV4MPEG2 W%d H%d F%llu:500 Ip A%d:%d C444 XCOLORRANGE=LIMITED\n", width, height,
		static_cast<unsigned long long>(FramesPer500Seconds), aspect_w, aspect_h);
	sink_.write(header, static_cast<std::size_t>(length));
	std::copy_n("FRAME\n", 6, frame_.begin());
}

void Y4mWriter::add(const Picture& picture)
{
	const auto count = static_cast<std::size_t>(width_ * height_);
	std::uint8_t* y_plane = frame_.data() + 6;
	std::uint8_t* u_plane = y_plane + count;
	std::uint8_t* v_plane = u_plane + count;
	if (picture.indices == nullptr) {
		// More than 256 colours: each converted as it comes, a run of one colour once.
		std::uint32_t last = ~0u;
		Yuv c{};
		for (std::size_t i = 0; i < count; ++i) {
			// Only 24 bits are kept, so no colour equals the starting value of last and the first
			// pixel is converted.
			const std::uint32_t colour = picture.pixels[i] & 0xFFFFFFu;
			if (colour != last) {
				last = colour;
				c = to_yuv(machine::unpack(colour));
			}
			y_plane[i] = c.y;
			u_plane[i] = c.u;
			v_plane[i] = c.v;
		}
	} else {
		std::array<Yuv, 256> yuv;
		for (std::size_t i = 0; i < yuv.size(); ++i) {
			yuv[i] = to_yuv(picture.colours[i]);
		}
		for (std::size_t i = 0; i < count; ++i) {
			const Yuv& c = yuv[picture.indices[i]];
			y_plane[i] = c.y;
			u_plane[i] = c.u;
			v_plane[i] = c.v;
		}
	}
	// A failed sink ends the repeats, so frames_ stops growing too.
	for (std::uint32_t n = 0; n < picture.frames && !sink_.failed(); ++n) {
		sink_.write(frame_.data(), frame_.size());
		++frames_;
	}
}

} // namespace record
