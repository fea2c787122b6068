#include "frontends/window/screenshot.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "frontends/common/file_output.h"
#include "frontends/common/png_image.h"

namespace window {

namespace {

constexpr int CopyWidth = 1600;
constexpr int CopyHeight = 1200;

bool exists(const std::string& path)
{
	struct stat info;
	return ::stat(path.c_str(), &info) == 0;
}

} // namespace

std::string write_screenshot(const std::string& directory, int width, int height, const std::uint8_t* indices,
	const machine::Rgb* colours)
{
	std::string base;
	for (int n = 1; n <= 9999; ++n) {
		char name[32];
		std::snprintf(name, sizeof name, "/palette-show-%04d", n);
		const std::string candidate = directory + name;
		if (!exists(candidate + ".png") && !exists(candidate + "-4x3.png")) {
			base = candidate;
			break;
		}
	}
	if (base.empty()) {
		return "no screenshot: " + directory + " has no free palette-show-NNNN name left";
	}
	// The picture fills a 4:3 screen: a pixel is (4/3) / (width/height) times as wide as tall,
	// recorded as pixels per unit in x and y (320 x 200: 6 : 5, pixels 1.2 times as tall as wide).
	const frontends::PixelAspect aspect{static_cast<std::uint32_t>(3 * width), static_cast<std::uint32_t>(4 * height)};
	std::string error = frontends::write_file(base + ".png",
		frontends::encode_indexed_png(width, height, indices, colours, aspect));
	if (!error.empty()) {
		return "no screenshot: " + error;
	}
	std::vector<std::uint8_t> copy(static_cast<std::size_t>(CopyWidth * CopyHeight));
	for (int y = 0; y < CopyHeight; ++y) {
		const int source_y = y * height / CopyHeight;
		for (int x = 0; x < CopyWidth; ++x) {
			copy[static_cast<std::size_t>(y * CopyWidth + x)] = indices[source_y * width + x * width / CopyWidth];
		}
	}
	error = frontends::write_file(base + "-4x3.png",
		frontends::encode_indexed_png(CopyWidth, CopyHeight, copy.data(), colours));
	if (!error.empty()) {
		return "screenshot " + base + ".png written, but not its copy: " + error;
	}
	return "screenshot " + base + ".png and " + base + "-4x3.png";
}

} // namespace window
