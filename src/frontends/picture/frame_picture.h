#pragma once
// The one picture of a frame, which every front end shows and every file holds: a frame
// whose colours held still while it was scanned is its indices (mode 13h's 320 x 200 pixels,
// or the text screen's 720 x 400 dots, the pixel mask applied) through its 256 colours; a
// frame whose colours changed under the beam is every dot in colour, at the size that shows
// each of them as the beam drew it (machine::exact_size).

#include <array>
#include <cstdint>
#include <vector>

#include "machine/vga/dac.h"
#include "machine/vga/frame.h"

namespace frontends {

struct FramePicture {
	int width = 0;
	int height = 0;
	// Indices through colours; else pixels.
	bool indexed = true;
	std::vector<std::uint8_t> indices;    // indexed: width x height
	std::array<machine::Rgb, 256> colours{}; // indexed: the frame's colours
	std::vector<std::uint32_t> pixels;    // not indexed: width x height, 0xFFRRGGBB
};

// The picture of frame, into picture (whose buffers are reused).
void picture_of(const machine::Frame& frame, FramePicture& picture);
FramePicture picture_of(const machine::Frame& frame);

} // namespace frontends
