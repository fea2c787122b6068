#pragma once
// A PNG that a run wrote, read back as 8-bit RGB whatever its colour type.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct RgbImage {
	int width = 0;
	int height = 0;
	std::vector<std::uint8_t> rgb; // 3 bytes a pixel
	std::uint8_t r(int x, int y) const { return rgb[index(x, y)]; }
	std::uint8_t g(int x, int y) const { return rgb[index(x, y) + 1]; }
	std::uint8_t b(int x, int y) const { return rgb[index(x, y) + 2]; }

private:
	std::size_t index(int x, int y) const { return static_cast<std::size_t>((y * width + x) * 3); }
};

// The picture in path; an empty one, and a test failure, when it cannot be read.
RgbImage read_rgb_png(const std::string& path);

} // namespace testing_support
