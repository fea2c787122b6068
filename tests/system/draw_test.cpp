/*
 * Checks the drawing routines for lines, pixels, screen clearing, rounding and circles, at their
 * edge cases as well as in ordinary use. Lines, pixels and clearing draw into a local surface
 * between guard bytes, while a circle is drawn by a small program run on a machine and read back
 * from its graphics memory. Either way the surface is reduced to the set of points that differ
 * from the background. That set is then compared with a listed shape, a line worked out separately
 * in wide integers, or a whole circle moved into place. Because sets hold neither order nor
 * repeats, the colour stored is checked apart from the shape.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "draw/circle.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "guarded.h"
#include "machine/machine.h"

namespace {

using Point = std::pair<int, int>;
using PointSet = std::set<Point>;

// A surface with guard bytes on both sides, to show that nothing is written off it.
struct GuardedScreen : system_test::Guarded<FrameBuffer, 1024, 0x77> {
	FrameBuffer& fb = body;

	explicit GuardedScreen(std::uint8_t background = 0)
	{
		for (auto& pixel : fb) {
			pixel = background;
		}
	}
};

// The pixels of a surface that differ from the background.
template <typename Pixels>
PointSet lit(const Pixels& pixels, std::uint8_t background = 0)
{
	// A pixel drawn in the background's own colour can't be seen here, so a test must pick a
	// background that differs from the byte it expects to be stored. With rows of 320, index 645
	// becomes the point (5, 2).
	PointSet points;
	for (int i = 0; i < ScreenBytes; ++i) {
		if (pixels[i] != background) {
			points.insert({i % ScreenWidth, i / ScreenWidth});
		}
	}
	return points;
}

bool on_screen(const Point& p)
{
	return p.first >= 0 && p.first < ScreenWidth && p.second >= 0 && p.second < ScreenHeight;
}

// The documented walk: the k-th pixel along the major axis lies floor(k * minor / major)
// places along the minor one, a tie going to y as the major axis.
std::vector<Point> walk(int x1, int y1, int x2, int y2)
{
	// Between 16-bit ends a distance can reach 65535, which is why these are plain ints. The
	// product k * dy can then reach 65535 * 65535 = 4294836225, too big for a signed 32-bit int,
	// hence the long long counter.
	const int dx = std::abs(x2 - x1);
	const int dy = std::abs(y2 - y1);
	const int sx = x2 < x1 ? -1 : 1;
	const int sy = y2 < y1 ? -1 : 1;
	std::vector<Point> points;
	if (dy < dx) {
		for (long long k = 0; k <= dx; ++k) {
			// The division works on distances without sign, and the direction is applied
			// afterwards. From (0, 0) to (5, 2), k = 3 gives 3 * 2 / 5 = 1 and so (3, 1); from (5,
			// 2) back to (0, 0) the same k gives (2, 1), though the forward line has (2, 0) in
			// that column.
			points.push_back({x1 + sx * static_cast<int>(k), y1 + sy * static_cast<int>(k * dy / dx)});
		}
	} else {
		for (long long k = 0; k <= dy; ++k) {
			// In this branch dy is at least dx, so dy == 0 means both ends are the same point; the
			// test avoids dividing by zero and the loop yields that one point.
			const int across = dy == 0 ? 0 : static_cast<int>(k * dx / dy);
			points.push_back({x1 + sx * across, y1 + sy * static_cast<int>(k)});
		}
	}
	return points;
}

// Clipping comes after the whole line has been walked, so the points that remain keep the slope of
// the full line. Cutting the ends to the screen first could round differently.
PointSet on_screen_part(const std::vector<Point>& points)
{
	PointSet result;
	for (const auto& p : points) {
		if (on_screen(p)) {
			result.insert(p);
		}
	}
	return result;
}

struct LineCase {
	const char* name;
	std::int16_t x1, y1, x2, y2;
	// Written in drawing order for the reader, but compared as a set, so the order in which pixels
	// are drawn is not checked.
	std::vector<Point> want;
};

const LineCase line_cases[] = {
	{"x-major, shallow", 0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}}},
	{"y-major, steep", 0, 0, 2, 5, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}}},
	{"diagonal", 0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
	{"diagonal backwards", 3, 3, 0, 0, {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
	{"backwards, shallow", 5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
	{"single point", 7, 9, 7, 9, {{7, 9}}},
	{"horizontal", 10, 5, 14, 5, {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {14, 5}}},
	{"vertical, upwards", 3, 8, 3, 5, {{3, 8}, {3, 7}, {3, 6}, {3, 5}}},
	{"one step across", 0, 199, 4, 198, {{0, 199}, {1, 199}, {2, 199}, {3, 199}, {4, 198}}},
};

TEST(Line, SetsExactlyTheListedPixels)
{
	for (const auto& c : line_cases) {
		SCOPED_TRACE(c.name);
		GuardedScreen s;
		draw_line(c.x1, c.y1, c.x2, c.y2, 9, s.fb);
		EXPECT_EQ(lit(s.fb), PointSet(c.want.begin(), c.want.end()));
		EXPECT_TRUE(s.guards_intact());
	}
}

// Lines in every octant, short and long, up to corner to corner.
const std::int16_t sample_lines[][4] = {
	{160, 100, 319, 0}, {160, 100, 319, 199}, {160, 100, 0, 199}, {160, 100, 0, 0},
	{160, 100, 0, 7}, {160, 100, 210, 0}, {160, 100, 100, 199}, {0, 0, 319, 199},
	{319, 0, 0, 199}, {0, 199, 319, 198}, {17, 3, 18, 190}, {300, 20, 5, 21}, {50, 50, 51, 52},
	{100, 150, 37, 8}, {12, 34, 290, 140}, {250, 10, 230, 180}, {0, 100, 319, 100},
	{160, 0, 160, 199},
};

TEST(Line, KthPixelIsFloorOfKTimesMinorOverMajorAcross)
{
	for (const auto& l : sample_lines) {
		SCOPED_TRACE(testing::Message() << "(" << l[0] << ", " << l[1] << ") to (" << l[2] << ", "
										<< l[3] << ")");
		GuardedScreen s;
		draw_line(l[0], l[1], l[2], l[3], 200, s.fb);
		const auto expected = walk(l[0], l[1], l[2], l[3]);
		const PointSet got = lit(s.fb);
		EXPECT_EQ(got, PointSet(expected.begin(), expected.end()));
		// The walk gives one point for each step along the major axis, and these sample lines lie
		// wholly on the screen, so the two sizes can be compared directly.
		EXPECT_EQ(got.size(), expected.size()) << "no pixel is set twice";
		EXPECT_TRUE(s.guards_intact());
	}
}

TEST(Line, ReversedLineIsThePointReflectionOfTheForwardOne)
{
	for (const auto& l : sample_lines) {
		SCOPED_TRACE(testing::Message() << "(" << l[0] << ", " << l[1] << ") to (" << l[2] << ", "
										<< l[3] << ")");
		GuardedScreen forward;
		GuardedScreen backward;
		draw_line(l[0], l[1], l[2], l[3], 1, forward.fb);
		draw_line(l[2], l[3], l[0], l[1], 1, backward.fb);
		const PointSet there = lit(forward.fb);
		const PointSet back = lit(backward.fb);
		// Both directions include both ends.
		for (const auto* set : {&there, &back}) {
			EXPECT_EQ(set->count({l[0], l[1]}), 1u);
			EXPECT_EQ(set->count({l[2], l[3]}), 1u);
		}
		PointSet reflected;
		for (const auto& p : there) {
			// Reflecting through the midpoint swaps the two ends. For (0, 0) to (5, 2), the
			// forward point (3, 1) becomes (0 + 5 - 3, 0 + 2 - 1) = (2, 1), which the backward
			// line sets.
			reflected.insert({l[0] + l[2] - p.first, l[1] + l[3] - p.second});
		}
		EXPECT_EQ(back, reflected);
	}
}

TEST(Line, OffScreenPixelsAreSkippedAndTheRestAreTheUnclippedLine)
{
	// The rows cover lines entering, leaving and crossing the screen, and ends at the 16-bit
	// limits. The line from (319, 199) to (320, 200) keeps a single pixel, and the last three rows
	// keep none, so the surface must stay blank.
	const std::int16_t clipped_lines[][4] = {
		{-50, 10, 100, 60},
		{100, 60, -50, 10},
		{300, -20, 400, 250},
		{-100, -100, 500, 300},
		{160, 100, 160, -1000},
		{319, 199, 320, 200},
		{-1, 0, 319, 1},
		{10, 205, 300, 150},
		{-32768, 0, 32767, 199},
		{0, -32768, 319, 32767},
		{-32768, -32768, 32767, 32767},
		{-10, -10, -1, -50},
		{320, 0, 400, 199},
		{0, 200, 319, 32767},
	};
	for (const auto& l : clipped_lines) {
		SCOPED_TRACE(testing::Message() << "(" << l[0] << ", " << l[1] << ") to (" << l[2] << ", "
										<< l[3] << ")");
		GuardedScreen s;
		draw_line(l[0], l[1], l[2], l[3], 0x1FF, s.fb);
		EXPECT_EQ(lit(s.fb), on_screen_part(walk(l[0], l[1], l[2], l[3])));
		for (const auto& p : lit(s.fb)) {
			EXPECT_EQ(s.fb[p.second * ScreenWidth + p.first], 0xFF);
		}
		EXPECT_TRUE(s.guards_intact());
	}
}

TEST(Line, StoresTheLowEightBitsOfTheColour)
{
	// Each row is the colour passed in, then the byte expected in the surface.
	const std::int16_t colours[][2] = {{0x0107, 0x07}, {-1, 0xFF}, {256, 0x00}, {0x7FFE, 0xFE}};
	for (const auto& c : colours) {
		SCOPED_TRACE(testing::Message() << "colour " << c[0]);
		// A background of 0xAA lets colour 256, stored as 0, still show up as a change.
		GuardedScreen s(0xAA);
		draw_line(3, 4, 60, 20, c[0], s.fb);
		const auto expected = walk(3, 4, 60, 20);
		for (const auto& p : expected) {
			EXPECT_EQ(s.fb[p.second * ScreenWidth + p.first], c[1]);
		}
		// A row whose low byte equalled the background would leave nothing to see, so its expected
		// count is 0; none of the present rows does.
		EXPECT_EQ(lit(s.fb, 0xAA).size(), c[1] == 0xAA ? 0u : expected.size());
	}
}

struct PixelCase {
	const char* name;
	std::int16_t x, y, colour;
	bool stored;
	// Read only when stored is true; rows for skipped points put 0 here as a filler.
	std::uint8_t want;
};

// For the point (64, 205) the offset is 205 * 320 + 64 = 65664, which cut to 16 bits is 128, a
// visible place in the top row. Checking the coordinates, not the wrapped offset, is what keeps it
// off the screen.
const PixelCase pixel_cases[] = {
	{"top left", 0, 0, 1, true, 1},
	{"bottom right", 319, 199, 255, true, 255},
	{"top right, high bits dropped", 319, 0, 0x1FF, true, 0xFF},
	{"bottom left, negative colour", 0, 199, -2, true, 0xFE},
	{"colour 256 is index 0", 160, 100, 256, true, 0},
	{"left of the screen", -1, 0, 5, false, 0},
	{"right of the screen", 320, 0, 5, false, 0},
	{"above the screen", 0, -1, 5, false, 0},
	{"below the screen", 0, 200, 5, false, 0},
	{"far off, where a wrapped offset would land on screen", 64, 205, 5, false, 0},
	{"extreme coordinates", -32768, 32767, 5, false, 0},
};

TEST(Pixel, StoresTheLowByteAtItsOffsetAndSkipsPointsOffTheScreen)
{
	for (const auto& c : pixel_cases) {
		SCOPED_TRACE(c.name);
		GuardedScreen s(0xAA);
		put_pixel(c.x, c.y, c.colour, s.fb);
		const PointSet changed = lit(s.fb, 0xAA);
		if (c.stored) {
			EXPECT_EQ(changed, PointSet({Point{c.x, c.y}}));
			EXPECT_EQ(s.fb[c.y * ScreenWidth + c.x], c.want);
		} else {
			EXPECT_TRUE(changed.empty());
		}
		EXPECT_TRUE(s.guards_intact());
	}
}

TEST(Clear, FillsAll64000BytesWithTheLowByte)
{
	const std::int16_t colours[][2] = {{0, 0}, {7, 7}, {0x1FF, 0xFF}, {-1, 0xFF}, {0x100, 0}};
	for (const auto& c : colours) {
		SCOPED_TRACE(testing::Message() << "colour " << c[0]);
		// No expected byte equals 0x3C, so a pixel that was left unfilled counts as wrong.
		GuardedScreen s(0x3C);
		clear_screen(s.fb, c[0]);
		// Mismatches are counted so that a bad fill gives one failure instead of up to 64000.
		int wrong = 0;
		for (const std::uint8_t pixel : s.fb) {
			wrong += pixel != c[1];
		}
		EXPECT_EQ(wrong, 0);
		EXPECT_TRUE(s.guards_intact());
	}
}

TEST(Round, NearestWithHalvesAwayFromZero)
{
	// The largest float under 0.5. Adding 0.5 to it in single precision gives exactly 1.0, so
	// rounding by adding a half and truncating would return 1 where 0 is wanted.
	const float below_half = std::nextafter(0.5F, 0.0F);
	const struct {
		const char* name;
		float x;
		std::int16_t want;
	} cases[] = {
		{"2.4", 2.4F, 2},
		{"2.5", 2.5F, 3},
		{"-2.4", -2.4F, -2},
		{"-2.5", -2.5F, -3},
		{"0", 0.0F, 0},
		{"-0", -0.0F, 0},
		{"0.5", 0.5F, 1},
		{"-0.5", -0.5F, -1},
		{"1.5", 1.5F, 2},
		{"-1.5", -1.5F, -2},
		{"just below a half", below_half, 0},
		{"just above minus a half", -below_half, 0},
		{"2.9999", 2.9999F, 3},
		{"largest", 32767.0F, 32767},
		{"smallest", -32768.0F, -32768},
		{"just past the largest", 32767.5F, 32767},
		{"far above", 1e9F, 32767},
		{"far below", -1e9F, -32768},
		{"infinity", std::numeric_limits<float>::infinity(), 32767},
		{"minus infinity", -std::numeric_limits<float>::infinity(), -32768},
		{"not a number", std::numeric_limits<float>::quiet_NaN(), 0},
	};
	// Results that don't fit 16 bits are held at the nearest limit: 32767.5 would round to 32768
	// and so gives 32767. Infinities go to the limits too, and not-a-number gives 0.
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(round_nearest(c.x), c.want);
	}
}

// Circles draw on the display; the program below draws the one asked for.
std::int16_t circle_x;
std::int16_t circle_y;
std::int16_t circle_radius;
std::int16_t circle_colour;

struct CircleResult {
	PointSet points;
	std::vector<std::uint8_t> memory; // the whole 64 KiB window
};

CircleResult circle(int xc, int yc, int radius, int colour = 15)
{
	// The program given to run captures nothing, so it takes its arguments from these four
	// variables; all must be set before the run starts.
	circle_x = static_cast<std::int16_t>(xc);
	circle_y = static_cast<std::int16_t>(yc);
	circle_radius = static_cast<std::int16_t>(radius);
	circle_colour = static_cast<std::int16_t>(colour);
	machine::Machine m;
	const auto result = m.run([] {
		draw_circle(circle_x, circle_y, circle_radius, circle_colour);
		return 0;
	});
	EXPECT_EQ(result.reason, machine::EndReason::Returned);
	const std::uint8_t* memory = m.vga().graphics();
	// The window is copied because the machine, and its memory with it, ends with this call.
	// Points are found against a background of 0, so a colour whose low byte is 0 would give an
	// empty set.
	return {lit(memory), std::vector<std::uint8_t>(memory, memory + machine::GraphicsWindowBytes)};
}

// Points may leave the screen here; the caller filters them.
PointSet translated(const PointSet& points, int dx, int dy)
{
	PointSet result;
	for (const auto& p : points) {
		result.insert({p.first + dx, p.second + dy});
	}
	return result;
}

TEST(Circle, RadiusThreeSetsItsEighteenPixels)
{
	// The columns through the centre show the shape's gap: (10, 7) and (10, 13) are missing, while
	// (7, 10) and (13, 10) are set.
	const PointSet want = {{7, 9}, {7, 10}, {7, 11}, {8, 7}, {8, 8}, {8, 12}, {8, 13}, {9, 7},
		{9, 13}, {11, 7}, {11, 13}, {12, 7}, {12, 8}, {12, 12}, {12, 13}, {13, 9}, {13, 10},
		{13, 11}};
	const CircleResult c = circle(10, 10, 3, 0x1AB);
	EXPECT_EQ(c.points, want);
	for (const auto& p : c.points) {
		EXPECT_EQ(c.memory[static_cast<std::size_t>(p.second * ScreenWidth + p.first)], 0xAB);
	}
}

TEST(Circle, RadiusZeroOrNegativeDrawsRadiusOne)
{
	const PointSet one = circle(50, 60, 1).points;
	EXPECT_EQ(one, PointSet({{49, 59}, {49, 60}, {49, 61}, {51, 59}, {51, 60}, {51, 61}}));
	// -32768 is included because its positive counterpart doesn't fit in 16 bits.
	for (const int radius : {0, -1, -32768}) {
		SCOPED_TRACE(testing::Message() << "radius " << radius);
		EXPECT_EQ(circle(50, 60, radius).points, one);
	}
}

TEST(Circle, TopAndBottomAreSetOnlyWhenASampleFallsNearAQuarterTurn)
{
	const struct {
		int radius;
		bool poles;
	} cases[] = {{1, false}, {2, true}, {3, false}, {4, true}, {5, false}, {40, true}};
	for (const auto& c : cases) {
		SCOPED_TRACE(testing::Message() << "radius " << c.radius);
		const int xc = 160;
		const int yc = 100;
		const PointSet points = circle(xc, yc, c.radius).points;
		EXPECT_EQ(points.count({xc, yc - c.radius}), c.poles ? 1u : 0u);
		EXPECT_EQ(points.count({xc, yc + c.radius}), c.poles ? 1u : 0u);
		EXPECT_EQ(points.count({xc - c.radius, yc}), 1u);
		EXPECT_EQ(points.count({xc + c.radius, yc}), 1u);
		for (const auto& p : points) {
			// Mirrored into all four quadrants, every point within a pixel of the radius.
			EXPECT_EQ(points.count({2 * xc - p.first, p.second}), 1u);
			EXPECT_EQ(points.count({p.first, 2 * yc - p.second}), 1u);
			const double distance = std::hypot(p.first - xc, p.second - yc);
			// Whole-pixel points can't lie exactly on the circle. At radius 1 the corner point
			// (159, 99) is about 1.41 from the centre, 0.41 off, within the limit.
			EXPECT_NEAR(distance, c.radius, 1.0);
		}
	}
}

TEST(Circle, PointsOffTheScreenAreSkipped)
{
	// Drawn around the middle of the screen, each circle is whole; moved, it keeps exactly the
	// points of the whole circle that land on the screen.
	const struct {
		int xc, yc, radius;
	} cases[] = {
		{0, 0, 10}, {319, 199, 10}, {-3, 50, 5}, {322, 120, 6}, {160, -3, 8}, {100, 203, 7},
		{160, 100, 150}, {-100, -100, 5}, {160, 100, 300}, {32767, 100, 5}, {-32768, -32768, 20},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(testing::Message() << "(" << c.xc << ", " << c.yc << ") radius " << c.radius);
		const CircleResult got = circle(c.xc, c.yc, c.radius);
		// Centred at (160, 100), a radius of 90 spans rows 10 to 190, so the reference circle
		// loses nothing to the screen edges.
		if (c.radius <= 90) {
			const PointSet whole = circle(160, 100, c.radius).points;
			PointSet want;
			// For the circle at (0, 0) the shift is (-160, -100): a point at (170, 100) would move
			// to (10, 0) and stay, and one at (150, 100) would move to (-10, 0) and be dropped.
			for (const auto& p : translated(whole, c.xc - 160, c.yc - 100)) {
				if (on_screen(p)) {
					want.insert(p);
				}
			}
			EXPECT_EQ(got.points, want);
		} else {
			// Too large to draw whole: every point it set is within a pixel of its radius.
			for (const auto& p : got.points) {
				// At radius 300 the furthest screen corner is only about 189 from the centre, so a
				// single visible point would fail here.
				EXPECT_NEAR(std::hypot(p.first - c.xc, p.second - c.yc), c.radius, 1.0);
			}
		}
		int beyond = 0;
		// The point set covers only the first 64000 bytes. A pixel stored for (0, 200) would land
		// at offset 64000, just past them, and is caught only by this scan of the rest of the
		// window.
		for (std::size_t i = ScreenBytes; i < got.memory.size(); ++i) {
			beyond += got.memory[i] != 0;
		}
		EXPECT_EQ(beyond, 0) << "bytes written past the surface";
	}
}

} // namespace
