#pragma once
// What a viewer of a recording shows after each frame: one colour a pixel. Formats that draw
// each frame over the last one store only the rectangle whose colours changed.

#include <cstdint>
#include <vector>

#include "frontends/record/picture.h"

namespace record {

struct Rect {
	int x = 0;
	int y = 0;
	int w = 0; // 0: nothing
	int h = 0;
	friend bool operator==(const Rect&, const Rect&) = default;
};

// A colour as 0x00RRGGBB.
constexpr std::uint32_t pack(const machine::Rgb& c)
{
	return static_cast<std::uint32_t>(c.red) << 16 | static_cast<std::uint32_t>(c.green) << 8 | c.blue;
}

class Screen {
public:
	Screen(int width, int height);

	// Shows picture (of the screen's size) and returns the smallest rectangle holding every
	// pixel whose colour changed; the first picture changes all of it. With changed given,
	// it gets one byte a pixel: 1 where the colour changed.
	Rect show(const Picture& picture, std::vector<std::uint8_t>* changed = nullptr);

	const std::uint32_t* pixels() const { return pixels_.data(); }
	int width() const { return width_; }
	int height() const { return height_; }

private:
	int width_;
	int height_;
	bool blank_ = true;
	std::vector<std::uint32_t> pixels_;
};

} // namespace record
