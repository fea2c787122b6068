/*
 * Saves a picture as two PNGs under one numbered name: one at the picture's own size, one
 * resampled to a fixed 4:3 size. Both entry points, for palette indices and for ready colours,
 * first find a free base name, then build the copy and encode both images in memory before
 * anything is written. Success and failure alike come back as a line of text.
 */
#include "frontends/window/screenshot.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "frontends/common/escaped.h"
#include "frontends/common/file_output.h"
#include "frontends/common/png_image.h"
#include "frontends/common/seconds.h"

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
	// A number is taken if either name exists: with 0001.png and only 0002-4x3.png there, the
	// result ends in 0003. Gaps left by deleted pairs are filled again.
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

// Each pixel of the copy takes the picture's pixel under it.
template <class Pixel>
std::vector<Pixel> four_by_three(int width, int height, const Pixel* picture)
{
	std::vector<Pixel> copy(static_cast<std::size_t>(CopyWidth * CopyHeight));
	for (int y = 0; y < CopyHeight; ++y) {
		// Multiplying before dividing keeps the fraction until the end and the result below
		// height: for 200 rows, y = 1199 gives 199, and each source row covers six.
		const int source_y = y * height / CopyHeight;
		for (int x = 0; x < CopyWidth; ++x) {
			copy[static_cast<std::size_t>(y * CopyWidth + x)] = picture[source_y * width + x * width / CopyWidth];
		}
	}
	return copy;
}

std::string write_pair(const std::string& base, const std::string& picture, const std::string& copy, machine::Ticks time)
{
	const std::string at = " at " + frontends::format_seconds_exactly(time) + " s";
	// The picture goes first; if it fails, the copy is not tried. If only the copy fails, the
	// picture stays and keeps its number taken.
	std::string error = frontends::write_file(base + ".png", picture);
	if (!error.empty()) {
		return "no screenshot: " + error;
	}
	error = frontends::write_file(base + "-4x3.png", copy);
	if (!error.empty()) {
		return "screenshot " + frontends::escaped(base) + ".png" + at + " written, but not its copy: " + error;
	}
	return "screenshot " + frontends::escaped(base) + ".png and " + frontends::escaped(base) + "-4x3.png" + at;
}

} // namespace

std::string write_screenshot(const std::string& directory, int width, int height, const std::uint8_t* indices,
	const machine::Rgb* colours, machine::Ticks time)
{
	const std::string base = free_base(directory);
	if (base.empty()) {
		return "no screenshot: " + frontends::escaped(directory) + " has no free palette-show-NNNN name left";
	}
	const auto copy = four_by_three(width, height, indices);
	return write_pair(base, frontends::encode_screen_png(width, height, indices, colours, time),
		frontends::encode_indexed_png(CopyWidth, CopyHeight, copy.data(), colours), time);
}

std::string write_screenshot(
	const std::string& directory, int width, int height, const std::uint32_t* pixels, machine::Ticks time)
{
	const std::string base = free_base(directory);
	if (base.empty()) {
		return "no screenshot: " + frontends::escaped(directory) + " has no free palette-show-NNNN name left";
	}
	// Colours are picked, not blended, so the copy holds no colour the picture lacks.
	const auto copy = four_by_three(width, height, pixels);
	return write_pair(base,
		frontends::encode_picture_png(width, height, pixels, frontends::four_by_three(width, height), time),
		frontends::encode_picture_png(CopyWidth, CopyHeight, copy.data()), time);
}

} // namespace window
