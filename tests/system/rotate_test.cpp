/*
 * Checks rotate_palette, which turns a range of palette entries in place, by comparing its result
 * with an untouched twin. Each GuardedPalette starts with the same distinct colours, so a second
 * one serves as the starting state and a misplaced entry shows. source_entry works out
 * independently where a colour should have come from, and expect_rotated applies it to the whole
 * palette, including the entries outside the range.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "palette/rotate.h"
#include "guarded.h"
#include "recorder.h"

namespace {

using system_test::entry_of;

// A palette of distinct entries with guard bytes on both sides.
struct GuardedPalette : system_test::Guarded<Palette, 48, 0xC3> {
	Palette& pal = body;

	GuardedPalette() { system_test::fill_distinct(pal); }
};

// Where the colour now at entry e came from, after a net rotation of steps places upwards
// over first..last.
int source_entry(int e, int steps, int first, int last)
{
	// This also catches first above last, where no entry is inside, so length below is at least 1
	// and the remainders are defined.
	if (e < first || e > last) {
		return e;
	}
	const int length = last - first + 1;
	// The remainder takes the sign of steps, so length is added to bring it into 0..length - 1.
	// For -7 over 10..20, length is 11 and shift is 4; entry 10 then comes from 10 + (0 - 4 + 11)
	// % 11 = 17.
	const int shift = ((steps % length) + length) % length;
	return first + (e - first - shift + length) % length;
}

void expect_rotated(const Palette& got, const Palette& start, int steps, int first, int last)
{
	for (int e = 0; e < PaletteEntries; ++e) {
		SCOPED_TRACE(testing::Message() << "entry " << e);
		EXPECT_EQ(entry_of(got, e), entry_of(start, source_entry(e, steps, first, last)));
	}
}

TEST(Rotate, OneStepOverTheShowRangeLeavesEntry255)
{
	const GuardedPalette start;
	GuardedPalette up;
	rotate_palette(up.pal, +1, 0, 254);
	EXPECT_EQ(entry_of(up.pal, 0), entry_of(start.pal, 254));
	EXPECT_EQ(entry_of(up.pal, 1), entry_of(start.pal, 0));
	EXPECT_EQ(entry_of(up.pal, 254), entry_of(start.pal, 253));
	EXPECT_EQ(entry_of(up.pal, 255), entry_of(start.pal, 255));
	expect_rotated(up.pal, start.pal, 1, 0, 254);

	GuardedPalette down;
	rotate_palette(down.pal, -1, 0, 254);
	EXPECT_EQ(entry_of(down.pal, 254), entry_of(start.pal, 0));
	EXPECT_EQ(entry_of(down.pal, 0), entry_of(start.pal, 1));
	EXPECT_EQ(entry_of(down.pal, 255), entry_of(start.pal, 255));
	expect_rotated(down.pal, start.pal, -1, 0, 254);
	EXPECT_TRUE(up.guards_intact());
	EXPECT_TRUE(down.guards_intact());
}

struct RotateCase {
	const char* name;
	std::int16_t steps;
	std::int16_t first;
	std::int16_t last;
};

// Steps reach both ends of the 16-bit range. Over 255 entries, 32767 up leaves 127 places, and
// 32768 down leaves 128 down, which is the same as 127 up.
const RotateCase rotate_cases[] = {
	{"255 up over 0..254 is a full turn", 255, 0, 254},
	{"255 down over 0..254 is a full turn", -255, 0, 254},
	{"more than a turn", 300, 0, 254},
	{"whole palette up", 1, 0, 255},
	{"whole palette down", -1, 0, 255},
	{"inner range up", 3, 10, 20},
	{"inner range down", -7, 10, 20},
	{"many turns of a short range", 300, 10, 20},
	{"many turns of a short range, down", -300, 10, 20},
	{"two entries at the top", 1, 254, 255},
	{"first equals last", 5, 100, 100},
	{"first equals last, down", -5, 255, 255},
	{"no steps", 0, 0, 254},
	{"most steps up", 32767, 0, 254},
	{"most steps down", -32768, 0, 254},
};

TEST(Rotate, MovesEachColourByTheNetNumberOfPlaces)
{
	for (const auto& c : rotate_cases) {
		SCOPED_TRACE(c.name);
		const GuardedPalette start;
		GuardedPalette p;
		rotate_palette(p.pal, c.steps, c.first, c.last);
		expect_rotated(p.pal, start.pal, c.steps, c.first, c.last);
		EXPECT_TRUE(p.guards_intact());
	}
}

TEST(Rotate, FullTurnGivesBackTheStartingPalette)
{
	const GuardedPalette start;
	GuardedPalette p;
	rotate_palette(p.pal, 255, 0, 254);
	EXPECT_EQ(std::memcmp(p.pal, start.pal, PaletteBytes), 0);
	// The full turn above should have restored the palette, so these 255 single steps down start
	// from the original colours and should come back to them.
	for (int n = 0; n < 255; ++n) {
		rotate_palette(p.pal, -1, 0, 254);
	}
	EXPECT_EQ(std::memcmp(p.pal, start.pal, PaletteBytes), 0);
}

TEST(Rotate, ManyStepsEqualAsManySingleSteps)
{
	const RotateCase cases[] = {
		{"2 up", 2, 0, 254}, {"17 up", 17, 5, 200}, {"5 down", -5, 0, 254}, {"254 down", -254, 0, 254}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		GuardedPalette once;
		GuardedPalette stepwise;
		rotate_palette(once.pal, c.steps, c.first, c.last);
		const auto unit = static_cast<std::int16_t>(c.steps > 0 ? 1 : -1);
		// The negation is done in int, so it does not depend on the 16-bit range of steps.
		for (int n = 0; n < (c.steps > 0 ? c.steps : -c.steps); ++n) {
			rotate_palette(stepwise.pal, unit, c.first, c.last);
		}
		EXPECT_EQ(std::memcmp(once.pal, stepwise.pal, PaletteBytes), 0);
	}
}

TEST(Rotate, RangesOutsideThePaletteChangeNothing)
{
	// A range that is partly outside is refused as a whole, not clipped: 0..256 must not turn
	// 0..255. The extreme ends span 65,536 entries, a length that does not fit in 16 bits.
	const RotateCase cases[] = {
		{"first above last", 1, 10, 5},
		{"first above last, down", -1, 200, 100},
		{"negative first", 1, -1, 10},
		{"negative range", -1, -10, -2},
		{"last past the palette", 1, 0, 256},
		{"last past the palette, down", -1, 250, 300},
		{"first past the palette", 1, 256, 256},
		{"extreme ends", 1, -32768, 32767},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const GuardedPalette start;
		GuardedPalette p;
		rotate_palette(p.pal, c.steps, c.first, c.last);
		EXPECT_EQ(std::memcmp(p.pal, start.pal, PaletteBytes), 0);
		EXPECT_TRUE(p.guards_intact());
	}
}

} // namespace
