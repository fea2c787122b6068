#pragma once
// PNG images of frames, with the frame's exact colours.

#include <cstdint>
#include <string>

#include "machine/vga/dac.h"
#include "machine/vga/frame.h"

namespace frontends {

// The shape of a pixel as PNG records it: pixels per unit in x and in y.
struct PixelAspect {
	std::uint32_t x = 1;
	std::uint32_t y = 1;
};

// An 8-bit indexed PNG of width x height indices with a 256-colour palette, as file bytes;
// a pixel aspect other than square is recorded in the file.
std::string encode_indexed_png(int width, int height, const std::uint8_t* indices,
	const machine::Rgb* palette, PixelAspect aspect = {});

// The frame at its own size (320 x 200 or 720 x 400), indexed with the DAC's colours.
std::string encode_frame_png(const machine::Frame& frame);

} // namespace frontends
