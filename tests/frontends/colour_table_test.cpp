// Pictures of colours as indices: exact up to 256 colours, and past that the 256 the most pixels
// show, every other pixel the nearest of them. Small pictures whose colours are counted by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/picture/colour_table.h"
#include "machine/vga/frame.h"

namespace {

using machine::Rgb;

// A picture made of runs: each colour (0x00RRGGBB) repeated a number of times, in order.
struct PixelRun {
	std::uint32_t colour;
	int count;
};

std::vector<std::uint32_t> picture_of(const std::vector<PixelRun>& runs)
{
	std::vector<std::uint32_t> pixels;
	for (const PixelRun& run : runs) {
		pixels.insert(pixels.end(), static_cast<std::size_t>(run.count), run.colour);
	}
	return pixels;
}

// Reds 0, step, 2 step, ... (count of them), each used uses times, in ascending order.
std::vector<PixelRun> reds(int count, int step, int uses)
{
	std::vector<PixelRun> runs;
	for (int k = 0; k < count; ++k) {
		runs.push_back({static_cast<std::uint32_t>(k * step) << 16, uses});
	}
	return runs;
}

std::vector<PixelRun> operator+(std::vector<PixelRun> a, const std::vector<PixelRun>& b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

std::string colour_text(const Rgb& c)
{
	return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

TEST(ColourTable, UpTo256ColoursEachPixelIsItsColoursPlaceInOrderOfFirstAppearance)
{
	struct Case {
		const char* name;
		std::vector<std::uint32_t> pixels;
		bool fits;
	};
	std::vector<std::uint32_t> blues_256;
	for (std::uint32_t b = 0; b < 256; ++b) {
		blues_256.push_back(255 - b);
	}
	std::vector<std::uint32_t> blues_257 = blues_256;
	blues_257.push_back(0x010000);
	// Colours that return after others, and the top byte that is no part of a colour.
	std::vector<std::uint32_t> returning = blues_256;
	returning.insert(returning.begin() + 100, {0xFF000005, 0x00000005, 0x00000000, 0xAB0000FF});
	const Case cases[] = {
		{"one colour", {0x123456, 0x123456, 0xFF123456}, true},
		{"exactly 256", blues_256, true},
		{"256, some returning, some with a top byte", returning, true},
		{"257", blues_257, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<std::uint8_t> indices(c.pixels.size());
		std::vector<Rgb> palette;
		ASSERT_EQ(frontends::index_colours(c.pixels.data(), c.pixels.size(), indices.data(), palette), c.fits);
		if (!c.fits) {
			continue;
		}
		// The palette is the distinct colours as they first come, and each pixel its own.
		std::vector<std::uint32_t> first_seen;
		for (const std::uint32_t pixel : c.pixels) {
			if (std::find(first_seen.begin(), first_seen.end(), pixel & 0xFFFFFFu) == first_seen.end()) {
				first_seen.push_back(pixel & 0xFFFFFFu);
			}
		}
		ASSERT_EQ(palette.size(), first_seen.size());
		for (std::size_t k = 0; k < palette.size(); ++k) {
			ASSERT_EQ(palette[k], machine::unpack(first_seen[k])) << "entry " << k;
		}
		for (std::size_t i = 0; i < c.pixels.size(); ++i) {
			ASSERT_EQ(palette[indices[i]], machine::unpack(c.pixels[i])) << "pixel " << i;
		}
	}
}

TEST(ColourTable, Past256TheMostUsedAreKeptAndTheRestTakeTheNearest)
{
	struct Case {
		const char* name;
		std::vector<PixelRun> runs;
		// The palette expected: its first entries, and its size (always 256).
		std::vector<Rgb> first_entries;
		Rgb last_entry;
		// Pixels that are not kept, and the colour each is shown in.
		std::vector<std::pair<std::uint32_t, Rgb>> replaced;
	};
	const Case cases[] = {
		// 256 reds twice and one colour once, near red 100.
		{"the least used goes", reds(256, 1, 2) + std::vector<PixelRun>{{0x640003, 1}},
			{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {255, 0, 0}, {{0x640003, {100, 0, 0}}}},
		// 257 colours once each: the highest colour goes, to its neighbour.
		{"of equal use, the lower colours are kept", std::vector<PixelRun>{{0x000001, 1}} + reds(256, 1, 1),
			{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {254, 0, 0}, {{0xFF0000, {254, 0, 0}}}},
		// Most used first: the blue four times, the green three, then the reds.
		{"most used first", reds(254, 1, 2) + std::vector<PixelRun>{{0x0000FF, 4}, {0x00FF00, 3}, {0xFE0001, 1}},
			{{0, 0, 255}, {0, 255, 0}, {0, 0, 0}, {1, 0, 0}}, {253, 0, 0}, {{0xFE0001, {253, 0, 0}}}},
		// Red 11 is as near red 10 as red 12: the one earlier in the palette.
		{"of equally near, the earlier", reds(128, 2, 2) + std::vector<PixelRun>{{0x0B0000, 1}} + [] {
			 std::vector<PixelRun> greens;
			 for (int g = 1; g <= 128; ++g) {
				 greens.push_back({static_cast<std::uint32_t>(g) << 8, 2});
			 }
			 return greens;
		 }(),
			{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, {254, 0, 0}, {{0x0B0000, {10, 0, 0}}}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const std::vector<std::uint32_t> pixels = picture_of(c.runs);
		std::vector<std::uint8_t> indices(pixels.size());
		std::vector<Rgb> palette;
		frontends::nearest_colours(pixels.data(), pixels.size(), indices.data(), palette);
		ASSERT_EQ(palette.size(), 256u);
		for (std::size_t k = 0; k < c.first_entries.size(); ++k) {
			EXPECT_EQ(colour_text(palette[k]), colour_text(c.first_entries[k])) << "entry " << k;
		}
		EXPECT_EQ(colour_text(palette[255]), colour_text(c.last_entry));
		for (std::size_t i = 0; i < pixels.size(); ++i) {
			Rgb want = machine::unpack(pixels[i]);
			for (const auto& [colour, shown] : c.replaced) {
				if (pixels[i] == colour) {
					want = shown;
				}
			}
			ASSERT_EQ(colour_text(palette[indices[i]]), colour_text(want)) << "pixel " << i;
		}
	}
}

} // namespace
