#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "frontends/window/placement.h"
#include "frontends/window/scaler.h"
#include "window/reference_scaler.h"

namespace window {
namespace {

struct PlaceCase {
	const char* name;
	int output_w, output_h, source_w, source_h;
	bool square;
	int scale;
	Rect want;
	bool exact;
};

const PlaceCase place_cases[] = {
	{"graphics fill a 4:3 window", 960, 720, 320, 200, false, 0, {0, 0, 960, 720}, false},
	{"text fills the same 4:3 window", 960, 720, 720, 400, false, 0, {0, 0, 960, 720}, false},
	{"wide window: bars left and right", 1600, 900, 320, 200, false, 0, {200, 0, 1200, 900}, false},
	{"1600x1200 is whole factors 5 and 6", 1600, 1200, 320, 200, false, 0, {0, 0, 1600, 1200}, true},
	{"close to 1600x1200 snaps to it", 1620, 1210, 320, 200, false, 0, {10, 5, 1600, 1200}, true},
	{"square pixels at three times", 960, 720, 320, 200, true, 0, {0, 60, 960, 600}, true},
	{"square pixels, fixed scale 1", 960, 720, 320, 200, true, 1, {320, 260, 320, 200}, true},
	{"text at scale 1 with square pixels", 720, 400, 720, 400, true, 1, {0, 0, 720, 400}, true},
	{"a fixed scale shrinks to fit a small window", 400, 300, 320, 200, false, 4, {0, 0, 400, 300}, false},
	{"tall window: bars above and below", 640, 1000, 320, 200, false, 0, {0, 260, 640, 480}, false},
};

TEST(Placement, ThePictureKeepsItsShapeCentredWithBlackBars)
{
	for (const auto& c : place_cases) {
		SCOPED_TRACE(c.name);
		const Placement p = place_picture(c.output_w, c.output_h, c.source_w, c.source_h, c.square, c.scale);
		EXPECT_EQ(p.picture, c.want);
		EXPECT_EQ(p.exact, c.exact);
	}
}

// Every source pixel must come out the same size: a column of the output belongs wholly to
// one source column except where the last, fractional step blends two neighbours.
// --scale is cut to what fits the desktop's usable area, the text screen's size deciding.
TEST(Placement, ScaleIsCutToFitTheDesktop)
{
	struct Case {
		int area_w;
		int area_h;
		bool text; // the text screen's 720 x 400, else the graphics' 320 x 200
		bool square;
		int scale;
		int want;
	};
	const Case cases[] = {
		{1920, 1080, true, false, 2, 2}, // 1440 x 1080
		{1920, 1050, true, false, 2, 1}, // a panel takes 30 rows
		{1024, 768, true, false, 3, 1},
		{640, 480, true, false, 2, 1},   // never below 1
		{1920, 1050, true, true, 2, 2},  // square: 1440 x 800
		{3840, 2160, true, false, 9, 4}, // 2880 x 2160
		{1920, 1050, false, false, 3, 3}, // the graphics at 960 x 720, where the text screen takes 2160 x 1620
		{1920, 1050, false, false, 5, 4}, // 1280 x 960
		{1366, 740, false, true, 9, 3},   // square: 960 x 600
	};
	for (const Case& c : cases) {
		EXPECT_EQ(fitting_scale(c.area_w, c.area_h, c.text ? 720 : 320, c.text ? 400 : 200, c.square, c.scale), c.want)
			<< c.area_w << " x " << c.area_h << (c.text ? " text" : " graphics") << ", --scale " << c.scale;
	}
}

TEST(SharpScaler, PixelsKeepHardEdgesAndEvenSizes)
{
	const int source_w = 4;
	const int source_h = 2;
	const std::vector<std::uint8_t> indices = {0, 1, 0, 1, 1, 0, 1, 0};
	const std::uint32_t argb[256] = {0xFF000000u, 0xFFFFFFFFu};
	for (const int out_w : {4, 8, 10, 13, 31}) {
		SCOPED_TRACE(out_w);
		SharpScaler scaler;
		scaler.configure(source_w, source_h, out_w, 6);
		std::vector<std::uint32_t> out(static_cast<std::size_t>(out_w * 6));
		scaler.scale(indices.data(), argb, out.data(), out_w);
		int pure = 0;
		int blended = 0;
		std::vector<int> widths(4, 0);
		for (int x = 0; x < out_w; ++x) {
			const std::uint32_t v = out[static_cast<std::size_t>(x)];
			if (v == argb[0] || v == argb[1]) {
				++pure;
				++widths[static_cast<std::size_t>(x * source_w / out_w)];
			} else {
				++blended;
			}
		}
		EXPECT_LE(blended, 2 * (source_w - 1)) << "at most two blended columns between two source columns";
		EXPECT_EQ(pure + blended, out_w);
		const int factor = out_w / source_w;
		for (int w : widths) {
			EXPECT_GE(w, factor - 1);
			EXPECT_LE(w, factor + 1);
		}
		// Rows: 2 source rows into 6 are exactly 3 each, no blending.
		for (int y = 0; y < 6; ++y) {
			const std::uint32_t first = out[static_cast<std::size_t>(y * out_w)];
			EXPECT_EQ(first, y < 3 ? argb[0] : argb[1]) << y;
		}
	}
}

TEST(SharpScaler, WholeFactorsAreExactCopies)
{
	const std::vector<std::uint8_t> indices = {3, 7, 9, 11};
	std::uint32_t argb[256] = {};
	argb[3] = 0xFF010203u;
	argb[7] = 0xFF070707u;
	argb[9] = 0xFF090909u;
	argb[11] = 0xFF0B0B0Bu;
	SharpScaler scaler;
	scaler.configure(2, 2, 6, 4);
	std::vector<std::uint32_t> out(24);
	scaler.scale(indices.data(), argb, out.data(), 6);
	for (int y = 0; y < 4; ++y) {
		for (int x = 0; x < 6; ++x) {
			EXPECT_EQ(out[static_cast<std::size_t>(y * 6 + x)], argb[indices[static_cast<std::size_t>((y / 2) * 2 + x / 3)]]);
		}
	}
}

// The scaler takes shortcuts (whole rows copied, rows widened once, blends a byte at a time);
// whatever the sizes, it must draw what the plain pixel-by-pixel scaler draws.
TEST(SharpScaler, DrawsExactlyWhatThePlainScalerDraws)
{
	struct Size {
		int source_w, source_h, out_w, out_h;
	};
	const Size sizes[] = {{320, 200, 960, 720}, {320, 200, 1280, 960}, {320, 200, 1600, 1200}, {320, 200, 320, 200},
		{720, 400, 960, 720}, {720, 400, 1280, 960}, {720, 400, 720, 400}, {320, 200, 1000, 750},
		{320, 200, 333, 251}, {320, 200, 640, 401}, {320, 200, 160, 120}, {720, 400, 300, 200}, {1, 1, 7, 5},
		{3, 2, 2000, 3}, {5, 7, 11, 300}, {320, 200, 1920, 1440}, {320, 200, 2240, 1400}, {7, 3, 7, 3}};
	std::mt19937 random(17);
	std::vector<std::uint8_t> indices(720 * 400);
	for (auto& index : indices) {
		index = static_cast<std::uint8_t>(random());
	}
	std::uint32_t argb[256];
	for (auto& colour : argb) {
		colour = static_cast<std::uint32_t>(random());
	}
	for (const Size& size : sizes) {
		SCOPED_TRACE(testing::Message() << size.source_w << "x" << size.source_h << " to " << size.out_w << "x"
									 << size.out_h);
		// Rows all different, and rows in runs of equal ones (as a picture of doubled lines
		// with some lines of their own), which the scaler widens once.
		const auto w = static_cast<std::size_t>(size.source_w);
		std::vector<std::uint8_t> runs(indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(w * static_cast<std::size_t>(size.source_h)));
		for (std::size_t y = 1; y < static_cast<std::size_t>(size.source_h); ++y) {
			if (y % 5 != 0 && y % 7 != 3) {
				std::copy_n(runs.begin() + static_cast<std::ptrdiff_t>((y - 1) * w), w, runs.begin() + static_cast<std::ptrdiff_t>(y * w));
			}
		}
		for (const std::uint8_t* picture : {indices.data(), runs.data()}) {
			SCOPED_TRACE(picture == indices.data() ? "rows all different" : "rows in runs");
			// A pitch wider than the picture, its margins marked, to catch a write outside it.
			const int pitch = size.out_w + 3;
			std::vector<std::uint32_t> want(static_cast<std::size_t>(pitch * size.out_h), 0x12345678u);
			std::vector<std::uint32_t> got = want;
			window_test::reference_scale(size.source_w, size.source_h, size.out_w, size.out_h, picture, argb,
				want.data(), pitch);
			SharpScaler scaler;
			scaler.configure(size.source_w, size.source_h, size.out_w, size.out_h);
			scaler.scale(picture, argb, got.data(), pitch);
			EXPECT_TRUE(got == want);
			// Drawn again, configured for another size in between.
			scaler.configure(size.source_w, size.source_h, 17, 9);
			scaler.configure(size.source_w, size.source_h, size.out_w, size.out_h);
			std::fill(got.begin(), got.end(), 0x12345678u);
			scaler.scale(picture, argb, got.data(), pitch);
			EXPECT_TRUE(got == want);
			// A picture of colours (a frame whose colours changed under the beam) scales alike.
			std::vector<std::uint32_t> colours(static_cast<std::size_t>(size.source_w * size.source_h));
			for (std::size_t i = 0; i < colours.size(); ++i) {
				colours[i] = argb[picture[i]];
			}
			std::fill(got.begin(), got.end(), 0x12345678u);
			scaler.scale(colours.data(), got.data(), pitch);
			EXPECT_TRUE(got == want);
		}
	}
}

} // namespace
} // namespace window
