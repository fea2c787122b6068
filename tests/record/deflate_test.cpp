// The APNG's own deflate encoder: whatever it is given, zlib inflates its stream back to the
// very bytes, Adler-32 included, and pictures of runs come out small.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "frontends/record/deflate.h"

namespace record_test {
namespace {

std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint32_t seed)
{
	std::mt19937 random(seed);
	std::vector<std::uint8_t> out(n);
	for (std::uint8_t& b : out) {
		b = static_cast<std::uint8_t>(random());
	}
	return out;
}

// Scanlines as the APNG writer hands them over: a fan of 256 wedges from the middle, each a
// colour of a gradient, every pixel two dots wide and each line of pixels twice, the second
// time as zeros under the Up filter.
std::vector<std::uint8_t> fan(int width, int height)
{
	std::vector<std::uint8_t> out;
	for (int y = 0; y < height; ++y) {
		out.push_back(y % 2 == 0 ? 0 : 2);
		for (int x = 0; x < width; ++x) {
			const double angle = std::atan2(y / 2 - height / 4, x / 2 - width / 4) + std::numbers::pi;
			const auto index = static_cast<std::uint8_t>(static_cast<int>(angle / (2 * std::numbers::pi) * 256) & 0xFF);
			// Four wedges a level, as a gradient of 256 entries has on the DAC's 64 levels.
			const auto level = static_cast<std::uint8_t>(index / 4 * 4);
			const std::uint8_t rgb[3] = {level, static_cast<std::uint8_t>(255 - level), static_cast<std::uint8_t>(level / 2)};
			for (const std::uint8_t c : rgb) {
				out.push_back(y % 2 == 0 ? c : 0);
			}
		}
	}
	return out;
}

std::vector<std::uint8_t> inflate(const std::string& stream, std::size_t expected, int& status)
{
	std::vector<std::uint8_t> out(expected + 16);
	uLongf size = out.size();
	status = uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(stream.data()), stream.size());
	out.resize(size);
	return out;
}

struct DeflateCase {
	const char* name;
	std::vector<std::uint8_t> data;
	std::size_t pixel_bytes;
};

std::vector<DeflateCase> deflate_cases()
{
	std::vector<DeflateCase> cases = {
		{"nothing", {}, 3},
		{"one byte", {42}, 3},
		{"two bytes, shorter than a match", {7, 7}, 3},
		{"zeros, far longer than a match", std::vector<std::uint8_t>(100'000, 0), 3},
		{"random bytes over many blocks", random_bytes(70'000, 1), 3},
		{"the fan", fan(640, 400), 3},
		{"the fan as one byte a pixel", fan(320, 200), 1},
		{"the fan as four bytes a pixel", fan(200, 100), 4},
	};
	// The same 40,000 bytes twice: the first copy is beyond deflate's 32 KiB reach.
	std::vector<std::uint8_t> twice = random_bytes(40'000, 2);
	twice.insert(twice.end(), twice.begin(), twice.end());
	cases.push_back({"a repeat beyond the window", twice, 3});
	// A pattern that repeats at distances just inside and just beyond the window.
	std::vector<std::uint8_t> near = random_bytes(32'768, 3);
	near.insert(near.end(), near.begin(), near.begin() + 1000);
	near.insert(near.end(), near.begin() + 1, near.begin() + 1001);
	cases.push_back({"a repeat exactly at the window's edge", near, 3});
	// Runs of pixels of random lengths and colours: ends of runs everywhere.
	std::mt19937 random(4);
	std::vector<std::uint8_t> runs;
	while (runs.size() < 200'000) {
		const std::uint8_t r = static_cast<std::uint8_t>(random() % 4);
		const std::uint8_t g = static_cast<std::uint8_t>(random() % 4);
		for (auto n = random() % 300; n > 0; --n) {
			runs.insert(runs.end(), {r, g, 9});
		}
	}
	cases.push_back({"runs of a few colours", runs, 3});
	return cases;
}

TEST(Deflate, ZlibInflatesEveryStreamBackToItsBytes)
{
	for (const DeflateCase& c : deflate_cases()) {
		SCOPED_TRACE(c.name);
		const std::string stream = record::deflate_pixels(c.data, c.pixel_bytes);
		int status = 0;
		const std::vector<std::uint8_t> back = inflate(stream, c.data.size(), status);
		ASSERT_EQ(status, Z_OK);
		EXPECT_TRUE(back == c.data);
	}
}

// Matches of the rows above, shifted, are found: a picture of wedges comes out within a tenth
// of zlib's level 9 with its longest chains (the show's own pictures come out smaller).
TEST(Deflate, APictureOfRunsAndShiftedRowsIsSmall)
{
	const std::vector<std::uint8_t> picture = fan(640, 400);
	const std::string ours = record::deflate_pixels(picture, 3);
	std::vector<std::uint8_t> theirs(compressBound(picture.size()));
	uLongf size = theirs.size();
	ASSERT_EQ(compress2(theirs.data(), &size, picture.data(), picture.size(), 9), Z_OK);
	EXPECT_LT(ours.size(), size * 11 / 10) << "zlib's level 9 makes " << size << " bytes";
}

} // namespace
} // namespace record_test
