#include "frontends/window/screenshot.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "frontends/common/escaped.h"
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

namespace {

// The first palette-show-NNNN free for both names in directory, or empty.
std::string free_base(const std::string& directory)
{
	for (int n = 1; n <= 9999; ++n) {
		char name[32];
		std::snprintf(name, sizeof name, "/palette-show-%04d", n);
		const std::string candidate = directory + name;
		if (!exists(candidate + ".png") && !exists(candidate + "-4x3.png")) {
			return candidate;
		}
	}
	return {};
}

// The picture fills a 4:3 screen: a pixel is (4/3) / (width/height) times as wide as tall,
// recorded as pixels per unit in x and y (320 x 200: 6 : 5, pixels 1.2 times as tall as wide).
frontends::PixelAspect screen_aspect(int width, int height)
{
	return {static_cast<std::uint32_t>(3 * width), static_cast<std::uint32_t>(4 * height)};
}

// Each pixel of the copy takes the picture's pixel under it.
template <class Pixel>
std::vector<Pixel> four_by_three(int width, int height, const Pixel* picture)
{
	std::vector<Pixel> copy(static_cast<std::size_t>(CopyWidth * CopyHeight));
	for (int y = 0; y < CopyHeight; ++y) {
		const int source_y = y * height / CopyHeight;
		for (int x = 0; x < CopyWidth; ++x) {
			copy[static_cast<std::size_t>(y * CopyWidth + x)] = picture[source_y * width + x * width / CopyWidth];
		}
	}
	return copy;
}

std::string write_pair(const std::string& base, const std::string& picture, const std::string& copy)
{
	std::string error = frontends::write_file(base + ".png", picture);
	if (!error.empty()) {
		return "no screenshot: " + error;
	}
	error = frontends::write_file(base + "-4x3.png", copy);
	if (!error.empty()) {
		return "screenshot " + frontends::escaped(base) + ".png written, but not its copy: " + error;
	}
	return "screenshot " + frontends::escaped(base) + ".png and " + frontends::escaped(base) + "-4x3.png";
}

} // namespace

std::string write_screenshot(const std::string& directory, int width, int height, const std::uint8_t* indices,
	const machine::Rgb* colours)
{
	const std::string base = free_base(directory);
	if (base.empty()) {
		return "no screenshot: " + frontends::escaped(directory) + " has no free palette-show-NNNN name left";
	}
	const auto copy = four_by_three(width, height, indices);
	return write_pair(base, frontends::encode_indexed_png(width, height, indices, colours, screen_aspect(width, height)),
		frontends::encode_indexed_png(CopyWidth, CopyHeight, copy.data(), colours));
}

std::string write_screenshot(const std::string& directory, int width, int height, const std::uint32_t* pixels)
{
	const std::string base = free_base(directory);
	if (base.empty()) {
		return "no screenshot: " + frontends::escaped(directory) + " has no free palette-show-NNNN name left";
	}
	const auto copy = four_by_three(width, height, pixels);
	return write_pair(base, frontends::encode_picture_png(width, height, pixels, screen_aspect(width, height)),
		frontends::encode_picture_png(CopyWidth, CopyHeight, copy.data()));
}

} // namespace window
