#include "draw/circle.h"

#include <cmath>

#include "display/frame_buffer.h"

namespace {

FrameBuffer& display_screen = adapter_frame_buffer();

// Stores a point of the outline, skipping it when it is off the surface. The sums are formed in
// int so that no far-off point can wrap round onto the screen.
void plot(int x, int y, std::uint8_t index)
{
	if (x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight) {
		display_screen[y * ScreenWidth + x] = index;
	}
}

} // namespace

std::int16_t round_nearest(float x)
{
	// The sum is formed in double, so a float just below a half is not rounded up by it.
	const double shifted = x > 0 ? x + 0.5 : x - 0.5;
	if (!(shifted > -32769.0)) {
		return std::isnan(shifted) ? 0 : INT16_MIN;
	}
	if (shifted >= 32768.0) {
		return INT16_MAX;
	}
	return static_cast<std::int16_t>(shifted);
}

void draw_circle(std::int16_t xc, std::int16_t yc, std::int16_t radius, std::int16_t colour)
{
	const auto index = static_cast<std::uint8_t>(colour);
	const float r = static_cast<float>(radius <= 0 ? 1 : radius);
	const float step = 1 / r;
	float angle = 0.0F;
	double next = 0.0;
	do {
		// The library's sine and cosine are double; the product is rounded as a float.
		const int dy = round_nearest(static_cast<float>(r * std::sin(static_cast<double>(angle))));
		const int dx = round_nearest(static_cast<float>(r * std::cos(static_cast<double>(angle))));
		plot(xc + dx, yc + dy, index);
		plot(xc - dx, yc - dy, index);
		plot(xc - dx, yc + dy, index);
		plot(xc + dx, yc - dy, index);
		next = static_cast<double>(angle) + step;
		angle = static_cast<float>(next);
	} while (next < 1.6);
}
