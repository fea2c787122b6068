#include "draw/line.h"

namespace {

bool on_screen(int x, int y)
{
	return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
}

// Walks the line with one running offset. Clipped walks also keep the coordinates, to skip the
// pixels that are off the surface; a line with both ends on it never leaves it.
template <bool Clipped>
void walk_line(int x, int y, int dx, int dy, int x_sign, int y_sign, std::uint8_t index,
	FrameBuffer& fb)
{
	const int x_step = x_sign;
	const int y_step = y_sign * ScreenWidth;
	int offset = y * ScreenWidth + x;
	int error = 0;
	const bool x_major = dy < dx;
	const int major = x_major ? dx : dy;
	const int minor = x_major ? dy : dx;
	const int major_step = x_major ? x_step : y_step;
	const int minor_step = x_major ? y_step : x_step;
	for (int n = 0; n <= major; ++n) {
		if (!Clipped || on_screen(x, y)) {
			fb[offset] = index;
		}
		error += minor;
		if (error >= major) {
			error -= major;
			offset += minor_step;
			if (Clipped) {
				(x_major ? y : x) += x_major ? y_sign : x_sign;
			}
		}
		offset += major_step;
		if (Clipped) {
			(x_major ? x : y) += x_major ? x_sign : y_sign;
		}
	}
}

} // namespace

void draw_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
	std::int16_t colour, FrameBuffer& fb)
{
	int dx = x2 - x1;
	int x_sign = 1;
	if (dx < 0) {
		dx = -dx;
		x_sign = -1;
	}
	int dy = y2 - y1;
	int y_sign = 1;
	if (dy < 0) {
		dy = -dy;
		y_sign = -1;
	}
	const auto index = static_cast<std::uint8_t>(colour);
	if (on_screen(x1, y1) && on_screen(x2, y2)) {
		walk_line<false>(x1, y1, dx, dy, x_sign, y_sign, index, fb);
	} else {
		walk_line<true>(x1, y1, dx, dy, x_sign, y_sign, index, fb);
	}
}
