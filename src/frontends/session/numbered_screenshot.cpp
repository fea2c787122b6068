/*
 * Saves a picture as a pair of PNGs, the picture itself and a 1600 x 1200 copy, and returns one
 * line of text for success and failure alike. A frame is first turned into indices or direct
 * colours, which picks the overload. That overload looks for a free number, scales the copy and
 * encodes both images in memory before write_pair opens a file. The number found is only a
 * starting point: writing the picture settles the final one, and the copy has to follow it.
 */
#include "frontends/session/numbered_screenshot.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "frontends/text/escaped.h"
#include "frontends/outputs/file_output.h"
#include "frontends/picture/frame_picture.h"
#include "frontends/picture/png_image.h"
#include "frontends/text/seconds.h"

namespace frontends {

namespace {

constexpr int CopyWidth = 1600;
constexpr int CopyHeight = 1200;

constexpr int LastNumber = 9999;

// Anything under the name, a link to nothing included.
bool exists(const std::string& path)
{
	struct stat info;
	return ::lstat(path.c_str(), &info) == 0;
}

std::string base_name(const std::string& directory, int n)
{
	char name[32];
	std::snprintf(name, sizeof name, "/palette-show-%04d", n);
	return directory + name;
}

// The first number whose palette-show-NNNN names are both free in directory, or 0.
int free_number(const std::string& directory)
{
	for (int n = 1; n <= LastNumber; ++n) {
		const std::string candidate = base_name(directory, n);
		if (!exists(candidate + ".png") && !exists(candidate + "-4x3.png")) {
			return n;
		}
	}
	return 0;
}

// Writes bytes under the first of names(n), names(n + 1), ... nothing has taken, replacing
// nothing; number is the one it took.
std::string write_fresh(const FreshNames& names, int n, std::string_view bytes, int& number)
{
	OutputFile file;
	if (std::string error = file.open_fresh(names, n); !error.empty()) {
		return error;
	}
	file.write(bytes);
	std::string error = file.commit();
	number = file.number();
	return error;
}

} // namespace

namespace {

// Each pixel of the copy takes the picture's pixel under it.
template <class Pixel>
std::vector<Pixel> four_by_three(int width, int height, const Pixel* picture)
{
	std::vector<Pixel> copy(static_cast<std::size_t>(CopyWidth * CopyHeight));
	for (int y = 0; y < CopyHeight; ++y) {
		// Multiplying before dividing keeps the integer result in range: with 400 rows, copy rows
		// 0 to 2 take row 0, row 3 takes row 1 and row 1199 takes row 399.
		const int source_y = y * height / CopyHeight;
		for (int x = 0; x < CopyWidth; ++x) {
			copy[static_cast<std::size_t>(y * CopyWidth + x)] = picture[source_y * width + x * width / CopyWidth];
		}
	}
	return copy;
}

// The picture takes the first number free when it is written (another program may have taken
// n since it was chosen); its copy the same number, or none.
std::string write_pair(const std::string& directory, int n, const std::string& picture, const std::string& copy,
	machine::Ticks time, std::string* saved)
{
	const std::string at = " at " + format_seconds_exactly(time) + " s";
	int number = n;
	// An empty name past 9999 ends the choice; short of that, if 7 was free but is taken by now,
	// the picture can go to 8.
	std::string error = write_fresh(
		[&directory](int k) { return k > LastNumber ? std::string() : base_name(directory, k) + ".png"; }, n, picture,
		number);
	if (!error.empty()) {
		return "no screenshot: " + error;
	}
	// Built before the copy is written, because that call overwrites number with its own count.
	const std::string base = base_name(directory, number);
	// Set before the copy is tried, so the caller has the picture's path even when the copy fails.
	if (saved != nullptr) {
		*saved = base + ".png";
	}
	// Only k = 1 has a name here, so a copy whose name is taken fails rather than landing under
	// another number than its picture.
	error = write_fresh([name = base + "-4x3.png"](int k) { return k == 1 ? name : std::string(); }, 1, copy, number);
	if (!error.empty()) {
		return "screenshot " + escaped(base) + ".png" + at + " written, but not its copy: " + error;
	}
	return "screenshot " + escaped(base) + ".png and " + escaped(base) + "-4x3.png" + at;
}

} // namespace

std::string write_screenshot(const std::string& directory, int width, int height, const std::uint8_t* indices,
	const machine::Rgb* colours, machine::Ticks time, std::string* saved)
{
	const int n = free_number(directory);
	if (n == 0) {
		return "no screenshot: " + escaped(directory) + " has no free palette-show-NNNN name left";
	}
	// Scaling repeats indices and mixes none, so the copy can use the same colours.
	const auto copy = four_by_three(width, height, indices);
	return write_pair(directory, n, encode_screen_png(width, height, indices, colours, time),
		encode_indexed_png(CopyWidth, CopyHeight, copy.data(), colours), time, saved);
}

std::string write_screenshot(
	const std::string& directory, int width, int height, const std::uint32_t* pixels, machine::Ticks time,
	std::string* saved)
{
	const int n = free_number(directory);
	if (n == 0) {
		return "no screenshot: " + escaped(directory) + " has no free palette-show-NNNN name left";
	}
	const auto copy = four_by_three(width, height, pixels);
	return write_pair(directory, n,
		encode_picture_png(width, height, pixels, four_by_three(width, height), time),
		encode_picture_png(CopyWidth, CopyHeight, copy.data()), time, saved);
}

std::string write_screenshot(const std::string& directory, const machine::Frame& frame, std::string* saved)
{
	// Holds the arrays the calls below point into, so it has to live until they return.
	const FramePicture picture = picture_of(frame);
	if (picture.indexed) {
		return write_screenshot(
			directory, picture.width, picture.height, picture.indices.data(), picture.colours.data(), frame.time, saved);
	}
	return write_screenshot(directory, picture.width, picture.height, picture.pixels.data(), frame.time, saved);
}

} // namespace frontends
