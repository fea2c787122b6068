// put_pixel, draw_line and draw_circle with any coordinates, radii and colours: only pixels
// of the surface change, only to the colour's low byte, and a line with both ends on the
// surface has both ends drawn.

#include <cstring>

#include "draw/circle.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "guarded.h"
#include "platform/pc.h"

namespace {

bool on_screen(int x, int y)
{
	return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	fuzz::Input in(data, size);
	const std::uint8_t which = in.byte();
	const std::int16_t x1 = in.int16();
	const std::int16_t y1 = in.int16();
	const std::int16_t x2 = in.int16();
	const std::int16_t y2 = in.int16();
	const std::int16_t colour = in.int16();
	const auto index = static_cast<std::uint8_t>(colour);
	const std::uint8_t background = static_cast<std::uint8_t>(index + 1);

	if (which % 3 == 2) {
		// The circle draws on the display's own memory: 64 KiB, of which the surface is the
		// first 64,000 bytes; the rest must stay as it was.
		auto* const video = reinterpret_cast<std::uint8_t*>(pc::video_memory());
		std::memset(video, background, 65536);
		draw_circle(x1, y1, x2, colour);
		for (int i = 0; i < 65536; ++i) {
			fuzz::require(video[i] == background || (i < ScreenBytes && video[i] == index));
		}
		return 0;
	}

	static fuzz::Guarded<ScreenBytes> screen;
	std::memset(screen.body, background, sizeof screen.body);
	auto& fb = reinterpret_cast<FrameBuffer&>(screen.body);
	if (which % 3 == 0) {
		put_pixel(x1, y1, colour, fb);
		for (int i = 0; i < ScreenBytes; ++i) {
			const bool target = on_screen(x1, y1) && i == y1 * ScreenWidth + x1;
			fuzz::require(screen.body[i] == (target ? index : background));
		}
	} else {
		draw_line(x1, y1, x2, y2, colour, fb);
		for (int i = 0; i < ScreenBytes; ++i) {
			fuzz::require(screen.body[i] == background || screen.body[i] == index);
		}
		if (on_screen(x1, y1) && on_screen(x2, y2)) {
			fuzz::require(screen.body[y1 * ScreenWidth + x1] == index);
			fuzz::require(screen.body[y2 * ScreenWidth + x2] == index);
		}
	}
	screen.check();
	return 0;
}
