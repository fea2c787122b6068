/*
 * Writes palette indices into the frame buffer, stored row by row; a single point is
 * bounds-checked first, a fill needs no check.
 */
#include "draw/pixel.h"

void put_pixel(std::int16_t x, std::int16_t y, std::int16_t colour, FrameBuffer& fb)
{
	if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) {
		return;
	}
	fb[y * ScreenWidth + x] = static_cast<std::uint8_t>(colour);
}

void clear_screen(FrameBuffer& fb, std::int16_t colour)
{
	const auto index = static_cast<std::uint8_t>(colour);
	for (auto& pixel : fb) {
		pixel = index;
	}
}
