/*
 * Rasterises lines of text into a pixel image, then mixes such an image into another pixel buffer.
 * The two steps share only the OverlayImage: text_box fills it with translucent ground and opaque
 * glyph pixels, and blend_over reads each pixel's alpha to copy or mix it.
 */
#include "frontends/window/overlay.h"

#include <algorithm>
#include <cstddef>

#include "machine/vga/font.h"

namespace window {

namespace {

constexpr int Padding = 6; // around the text, at scale 1

} // namespace

OverlayImage text_box(const std::vector<std::string>& lines, int scale)
{
	OverlayImage image;
	if (lines.empty()) {
		return image;
	}
	scale = std::max(scale, 1);
	std::size_t longest = 0;
	for (const std::string& line : lines) {
		longest = std::max(longest, line.size());
	}
	// Two lines, the longer of 10 bytes, at scale 2 give (80 + 12) * 2 = 184 by (32 + 12) * 2 = 88
	// pixels.
	image.w = (static_cast<int>(longest) * 8 + 2 * Padding) * scale;
	image.h = (static_cast<int>(lines.size()) * 16 + 2 * Padding) * scale;
	image.pixels.assign(static_cast<std::size_t>(image.w * image.h), OverlayGround);
	for (std::size_t n = 0; n < lines.size(); ++n) {
		const int top = (Padding + static_cast<int>(n) * 16) * scale;
		for (std::size_t c = 0; c < lines[n].size(); ++c) {
			// Without the cast, bytes from 80h up would index negatively where char is signed.
			const auto& glyph = machine::vga_font_8x16[static_cast<unsigned char>(lines[n][c])];
			const int left = (Padding + static_cast<int>(c) * 8) * scale;
			for (int row = 0; row < 16 * scale; ++row) {
				const unsigned bits = glyph[row / scale];
				std::uint32_t* line = image.pixels.data() + static_cast<std::ptrdiff_t>(top + row) * image.w + left;
				for (int x = 0; x < 8 * scale; ++x) {
					// Bit 7 is the leftmost dot; at scale 2, x = 0 and 1 both test it.
					if ((bits & (0x80u >> (x / scale))) != 0) {
						line[x] = OverlayText;
					}
				}
			}
		}
	}
	return image;
}

void blend_over(const OverlayImage& image, std::uint32_t* dst, int pitch, int dst_w, int dst_h, int x, int y)
{
	// Clipped in image coordinates: x = -5 starts at column 5, and an image wholly outside leaves
	// an empty range.
	const int first_x = std::max(0, -x);
	const int end_x = std::min(image.w, dst_w - x);
	const int first_y = std::max(0, -y);
	const int end_y = std::min(image.h, dst_h - y);
	for (int row = first_y; row < end_y; ++row) {
		const std::uint32_t* from = image.pixels.data() + static_cast<std::ptrdiff_t>(row) * image.w;
		std::uint32_t* to = dst + static_cast<std::ptrdiff_t>(y + row) * pitch + x;
		for (int col = first_x; col < end_x; ++col) {
			const std::uint32_t s = from[col];
			const std::uint32_t a = s >> 24;
			if (a == 255) {
				to[col] = s;
				continue;
			}
			const std::uint32_t d = to[col];
			std::uint32_t out = 0xFF000000u;
			for (int shift = 0; shift < 24; shift += 8) {
				const std::uint32_t sc = (s >> shift) & 0xFF;
				const std::uint32_t dc = (d >> shift) & 0xFF;
				// Adding 127 rounds to nearest; the quotient never exceeds 255, so no channel
				// spills into the next.
				out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
			}
			to[col] = out;
		}
	}
}

} // namespace window
