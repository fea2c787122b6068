/*
 * Keeps the colours last shown and compares each new picture with them pixel by pixel, both as
 * packed 24-bit values, to find the rectangle that changed. The pixel store starts as zeros, which
 * is also black, so blank_ makes the first picture count as changed even where it is black.
 */
#include "frontends/record/screen.h"

#include <algorithm>
#include <array>

namespace record {

Screen::Screen(int width, int height)
	: width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height))
{
}

Rect Screen::show(const Picture& picture, std::vector<std::uint8_t>* changed)
{
	if (changed != nullptr) {
		changed->resize(pixels_.size());
	}
	std::array<std::uint32_t, 256> colour{};
	if (picture.indices != nullptr) {
		for (std::size_t i = 0; i < colour.size(); ++i) {
			colour[i] = pack(picture.colours[i]);
		}
	}
	int left = width_;
	int right = -1;
	int top = -1;
	int bottom = -1;
	for (int y = 0; y < height_; ++y) {
		const auto row = static_cast<std::ptrdiff_t>(y) * width_;
		const std::uint8_t* in = picture.indices != nullptr ? picture.indices + row : nullptr;
		const std::uint32_t* given = picture.pixels != nullptr ? picture.pixels + row : nullptr;
		std::uint32_t* out = pixels_.data() + row;
		int first = -1;
		int last = -1;
		std::uint8_t* mark = changed != nullptr ? changed->data() + static_cast<std::ptrdiff_t>(y) * width_ : nullptr;
		for (int x = 0; x < width_; ++x) {
			const std::uint32_t c = in != nullptr ? colour[in[x]] : given[x] & 0xFFFFFFu;
			if (mark != nullptr) {
				// Has to run before out[x] is overwritten below, or no pixel would ever differ.
				mark[x] = blank_ || c != out[x] ? 1 : 0;
			}
			if (c != out[x]) {
				out[x] = c;
				if (first < 0) {
					first = x;
				}
				last = x;
			}
		}
		if (first >= 0 || blank_) {
			left = std::min(left, first < 0 ? 0 : first);
			right = std::max(right, last < 0 ? width_ - 1 : last);
			if (top < 0) {
				top = y;
			}
			bottom = y;
		}
	}
	if (blank_) {
		blank_ = false;
		return {0, 0, width_, height_};
	}
	if (top < 0) {
		return {};
	}
	// Both edges are inclusive, hence the + 1: changes at x 3 and 7 in rows 2 and 5 give {3, 2, 5,
	// 4}.
	return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace record
