#pragma once
// Screenshots of the picture on screen, taken by the host's screenshot key: the frame at its
// own size as a PNG with its pixel aspect and emulated time recorded, and an aspect-correct
// 1600 x 1200 copy, under numbered names that never overwrite an earlier shot.

#include <cstdint>
#include <string>

#include "machine/clock.h"
#include "machine/vga/dac.h"
#include "machine/vga/frame.h"

namespace frontends {

// Writes palette-show-NNNN.png and palette-show-NNNN-4x3.png into directory, NNNN the first
// number free for both; a name taken by someone else while the shot is written is left as it
// is and the shot takes the next number. Returns the line to tell the user: the files written, or the error.
// The picture as indices through 256 colours: indexed PNGs.
std::string write_screenshot(const std::string& directory, int width, int height, const std::uint8_t* indices,
	const machine::Rgb* colours, machine::Ticks time, std::string* saved = nullptr);
// A picture whose colours changed under the beam, as colours (0xFFRRGGBB): indexed PNGs when
// it shows at most 256 colours, else 24-bit.
std::string write_screenshot(
	const std::string& directory, int width, int height, const std::uint32_t* pixels, machine::Ticks time,
	std::string* saved = nullptr);

// The frame as it shows: its indices and colours, or for a frame whose colours changed under
// the beam every dot at its exact size; its main picture is the one --screenshot writes of it.
// saved, if given, gets the main picture's path when it was written.
std::string write_screenshot(const std::string& directory, const machine::Frame& frame, std::string* saved = nullptr);

} // namespace frontends
