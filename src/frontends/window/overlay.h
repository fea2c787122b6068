#pragma once
// Text over the window's picture: the host's notices and the help of its keys, each a box of
// lines in the VGA's 8 x 16 font on a translucent dark ground. Drawn into images of their own
// that the presenter lays over the picture it shows, so they never reach a screenshot or a
// recording, which are made from the frames.

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/session/host_help.h"

namespace window {

// Pixels 0xAARRGGBB, not premultiplied.
struct OverlayImage {
	int w = 0;
	int h = 0;
	std::vector<std::uint32_t> pixels;
	bool empty() const { return w == 0 || h == 0; }
	friend bool operator==(const OverlayImage&, const OverlayImage&) = default;
};

constexpr std::uint32_t OverlayGround = 0xD0101010;
constexpr std::uint32_t OverlayText = 0xFFF0F0F0;

// The lines in a box, each glyph scale times its size; nothing for no lines.
OverlayImage text_box(const std::vector<std::string>& lines, int scale);

// Lays image over the pixels of dst (0xXXRRGGBB, pitch pixels a row) at x, y, clipped to
// dst_w x dst_h.
void blend_over(const OverlayImage& image, std::uint32_t* dst, int pitch, int dst_w, int dst_h, int x, int y);

} // namespace window
