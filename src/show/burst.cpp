#include "show/burst.h"

#include <cstdint>

#include "display/frame_buffer.h"
#include "draw/line.h"

namespace {

FrameBuffer& display_screen = adapter_frame_buffer();

constexpr std::int16_t CentreX = 160;
constexpr std::int16_t CentreY = 100;
constexpr std::int16_t Right = ScreenWidth - 1;
constexpr std::int16_t Bottom = ScreenHeight - 1;

// The sum is formed in double and stored back as a float; the line takes the truncated sum,
// not the stored float. Carried in double the accumulator would drift by the 500th line.
void draw_ray(float& accumulator, std::int16_t x, std::int16_t y)
{
	const double sum = static_cast<double>(accumulator) + 0.246;
	accumulator = static_cast<float>(sum);
	const auto colour = static_cast<std::int16_t>(static_cast<int>(sum) & 0xFF);
	draw_line(CentreX, CentreY, x, y, colour, display_screen);
	if (accumulator > 255.0F) {
		accumulator = 1.0F;
	}
}

} // namespace

void draw_burst()
{
	float accumulator = 1.0F;
	for (std::int16_t x = 0; x <= Right; ++x) {
		draw_ray(accumulator, x, 0);
	}
	for (std::int16_t y = 0; y <= Bottom; ++y) {
		draw_ray(accumulator, Right, y);
	}
	for (std::int16_t x = Right; x >= 0; --x) {
		draw_ray(accumulator, x, Bottom);
	}
	for (std::int16_t y = Bottom; y >= 0; --y) {
		draw_ray(accumulator, 0, y);
	}
}
