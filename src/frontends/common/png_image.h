#pragma once
// PNG images of frames, with the frame's exact colours.

#include <cstdint>
#include <string>

#include "machine/vga/dac.h"
#include "machine/vga/frame.h"

namespace frontends {

// An 8-bit indexed PNG of width x height indices with a 256-colour palette, as file bytes.
std::string encode_indexed_png(int width, int height, const std::uint8_t* indices,
	const machine::Rgb* palette);

// The frame at its own size (320 x 200 or 720 x 400), indexed with the DAC's colours.
std::string encode_frame_png(const machine::Frame& frame);

} // namespace frontends
