#pragma once
// Screenshots of the window's picture: the frame at its own size as an indexed PNG with its
// pixel aspect recorded, and an aspect-correct 1600 x 1200 copy, under names that never
// overwrite an earlier shot.

#include <cstdint>
#include <string>

#include "machine/vga/dac.h"

namespace window {

// Writes palette-show-NNNN.png and palette-show-NNNN-4x3.png into directory, NNNN the first
// number free for both. Returns the line to tell the user: the files written, or the error.
std::string write_screenshot(const std::string& directory, int width, int height, const std::uint8_t* indices,
	const machine::Rgb* colours);

} // namespace window
