#pragma once
// PNG images of frames, with the frame's exact colours.

#include <cstdint>
#include <optional>
#include <string>

#include "machine/clock.h"

#include "machine/vga/dac.h"
#include "machine/vga/frame.h"

namespace frontends {

// The shape of a pixel as PNG records it: pixels per unit in x and in y.
struct PixelAspect {
	std::uint32_t x = 1;
	std::uint32_t y = 1;
};

// The shape of the pixels of a width x height picture that fills a 4:3 screen (320 x 200:
// 6 : 5 pixels per unit, each pixel 1.2 times as tall as wide).
PixelAspect four_by_three(int width, int height);

// The keyword of the text chunk that holds the emulated time a frame was shown at, in
// seconds to the nanosecond: given to --screenshot, that time shows the same frame again.
constexpr const char* TimeKeyword = "Emulated seconds";

// An 8-bit indexed PNG of width x height indices with a 256-colour palette, as file bytes;
// a pixel aspect other than square is recorded in the file, and so is a time when given.
std::string encode_indexed_png(int width, int height, const std::uint8_t* indices,
	const machine::Rgb* palette, PixelAspect aspect = {}, std::optional<machine::Ticks> time = {});

// A 24-bit colour PNG of width x height pixels, three bytes each (red, green, blue).
std::string encode_rgb_png(int width, int height, const std::uint8_t* rgb, PixelAspect aspect = {},
	std::optional<machine::Ticks> time = {});

// A picture of width x height colours (0xFFRRGGBB): indexed when it shows at most 256
// colours (in the order they first appear), else 24-bit colour.
std::string encode_picture_png(int width, int height, const std::uint32_t* pixels, PixelAspect aspect = {},
	std::optional<machine::Ticks> time = {});

// The frame at its exact size: a frame of one set of colours at its own size (320 x 200 or
// 720 x 400), indexed with the DAC's colours; a frame whose colours changed under the beam
// at the size that shows every dot as it was drawn (machine::exact_size), its pixel shape
// recorded, indexed if it shows at most 256 colours. A frame of one set of colours also
// records its 4:3 pixel shape and the time it was shown at.
std::string encode_frame_png(const machine::Frame& frame);

// A picture already drawn as indices, as encode_frame_png writes a frame of one set of
// colours shown at time.
std::string encode_screen_png(
	int width, int height, const std::uint8_t* indices, const machine::Rgb* colours, machine::Ticks time);

} // namespace frontends
