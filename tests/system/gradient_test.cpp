/*
 * Runs build_gradient on small key tables of red, green, blue and entry, and checks the palette it
 * leaves. The tests build into a GuardedPalette, then compare chosen entries through
 * expect_entries and the uncovered tail through expect_black_from. The expected values share one
 * model: a pair of keys covers as many entries as its positions are apart, starts at the first
 * key's colour and stops one short of the second. The next pair carries on where the output
 * stopped, whatever its own positions are.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "palette/gradient.h"
#include "guarded.h"
#include "recorder.h"

namespace {

using machine::Rgb;
using system_test::entry_of;

struct Expected {
	int entry;
	Rgb want;
};

// A palette with guard bytes on both sides, to show that the builder stays inside it.
struct GuardedPalette : system_test::Guarded<Palette, 64, 0xA5> {
	Palette& pal = body;

	// The base has already set the guard bytes, and sizeof on the reference gives the size of the
	// palette itself. 0x5A is 90, above the top level of 63, so a component the builder skips
	// cannot pass for black or for a colour.
	GuardedPalette() { std::memset(pal, 0x5A, sizeof pal); }
};

void expect_entries(const Palette& pal, const std::vector<Expected>& entries)
{
	for (const auto& x : entries) {
		SCOPED_TRACE(testing::Message() << "entry " << x.entry);
		EXPECT_EQ(entry_of(pal, x.entry), x.want);
	}
}

// On a freshly filled GuardedPalette, black here means that the builder wrote the tail, not that
// it left it alone.
void expect_black_from(const Palette& pal, int first)
{
	for (int e = first; e < PaletteEntries; ++e) {
		SCOPED_TRACE(testing::Message() << "entry " << e);
		EXPECT_EQ(entry_of(pal, e), Rgb{});
	}
}

TEST(Gradient, RiseOverSixtyFourEntriesLagsTheExactLine)
{
	const GradientKey keys[] = {{0, 0, 0, 0}, {63, 0, 0, 64}};
	GuardedPalette out;
	build_gradient(keys, 2, out.pal);
	// A step of 504/512 per entry: red is floor(63 e / 64), 62 just before the key.
	for (int e = 0; e < 64; ++e) {
		SCOPED_TRACE(testing::Message() << "entry " << e);
		// 63 / 64 is exactly 504/512, so no rounding builds up and the integer formula holds over
		// the whole pair: entry 3 gives 189 / 64 = 2.
		EXPECT_EQ(entry_of(out.pal, e), (Rgb{static_cast<std::uint8_t>(63 * e / 64), 0, 0}));
	}
	expect_entries(out.pal, {{1, {0, 0, 0}}, {2, {1, 0, 0}}, {3, {2, 0, 0}}, {63, {62, 0, 0}}});
	expect_black_from(out.pal, 64);
	EXPECT_TRUE(out.guards_intact());
}

TEST(Gradient, FirstKeyAwayFromZeroIsWrittenFromEntryZero)
{
	// A 159-entry fall from white, keyed at 96..255, lands at entries 0..158.
	const GradientKey fall[] = {{63, 63, 63, 96}, {0, 0, 0, 255}};
	GuardedPalette out;
	build_gradient(fall, 2, out.pal);
	// The values fit a step cut to whole 512ths: 63 * 512 / 159 gives 202, so 157 steps leave
	// 32256 - 31714 = 542, still level 1 though the exact line is below 1 there. One step later
	// 340 is left, level 0.
	expect_entries(out.pal, {{0, {63, 63, 63}}, {157, {1, 1, 1}}, {158, {0, 0, 0}}});
	for (int e = 1; e < 159; ++e) {
		SCOPED_TRACE(testing::Message() << "entry " << e);
		EXPECT_LE(out.pal[3 * e], out.pal[3 * (e - 1)]);
	}
	expect_black_from(out.pal, 159);

	const GradientKey offset[] = {{10, 20, 30, 100}, {20, 40, 60, 110}};
	// Built over the previous result without a refill, so black from entry 10 also shows that old
	// entries are cleared.
	build_gradient(offset, 2, out.pal);
	expect_entries(out.pal, {{0, {10, 20, 30}}, {5, {15, 30, 45}}, {9, {19, 38, 57}}});
	expect_black_from(out.pal, 10);
	EXPECT_TRUE(out.guards_intact());
}

TEST(Gradient, KeysAtTheSameEntryWriteNothingForThatPair)
{
	// The middle pair has a span of 0; the next segment restarts at its own key's colour.
	const GradientKey keys[] = {{0, 0, 0, 0}, {63, 0, 0, 10}, {0, 63, 0, 10}, {0, 0, 63, 20}};
	GuardedPalette out;
	build_gradient(keys, 4, out.pal);
	expect_entries(out.pal, {{0, {0, 0, 0}}, {9, {56, 0, 0}}, {10, {0, 63, 0}}, {19, {0, 6, 56}}});
	expect_black_from(out.pal, 20);

	// Only equal entries: every pair is empty.
	const GradientKey same[] = {{63, 63, 63, 40}, {10, 20, 30, 40}, {1, 2, 3, 40}};
	build_gradient(same, 3, out.pal);
	expect_black_from(out.pal, 0);
	EXPECT_TRUE(out.guards_intact());
}

TEST(Gradient, FewerThanTwoKeysGiveABlackPalette)
{
	// Both keys are white, so using them despite the count would show at entry 0.
	const GradientKey keys[] = {{63, 63, 63, 0}, {63, 63, 63, 255}};
	for (const int count : {1, 0, -1, -32768}) {
		SCOPED_TRACE(testing::Message() << "count " << count);
		GuardedPalette out;
		build_gradient(keys, static_cast<std::int16_t>(count), out.pal);
		expect_black_from(out.pal, 0);
		EXPECT_TRUE(out.guards_intact());
	}
}

TEST(Gradient, DescendingKeysWriteNothingForTheirPair)
{
	const GradientKey keys[] = {{0, 0, 0, 0}, {63, 0, 0, 50}, {0, 0, 0, 20}, {0, 0, 0, 10}};
	GuardedPalette out;
	build_gradient(keys, 4, out.pal);
	// The first pair fills 0..49, ending at 63 * 49 / 50 = 61; the falls from 50 to 20 and 20 to
	// 10 add nothing.
	expect_entries(out.pal, {{0, {0, 0, 0}}, {49, {61, 0, 0}}});
	expect_black_from(out.pal, 50);
}

TEST(Gradient, ShowPalettesHaveTheirListedEntries)
{
	const GradientKey fire_keys[] = {
		{0, 0, 0, 0}, {63, 0, 0, 64}, {63, 63, 0, 128}, {63, 63, 63, 192}, {0, 0, 0, 255}};
	const GradientKey blue_keys[] = {{0, 0, 0, 0}, {0, 0, 63, 32}, {63, 63, 63, 96}, {0, 0, 0, 255}};
	const GradientKey band_keys[] = {{0, 0, 0, 0}, {63, 63, 63, 25}, {0, 0, 0, 50}, {63, 63, 63, 75},
		{0, 0, 0, 100}, {63, 63, 63, 125}, {0, 0, 0, 150}, {63, 63, 63, 175}, {0, 0, 0, 200},
		{63, 63, 63, 225}, {0, 0, 0, 255}};
	struct Case {
		const char* name;
		const GradientKey* keys;
		std::int16_t count;
		std::vector<Expected> entries;
	};
	// The key pointer carries no length, so each count must match its array.
	const Case cases[] = {
		{"fire", fire_keys, 5,
			{{63, {62, 0, 0}}, {64, {63, 0, 0}}, {128, {63, 63, 0}}, {192, {63, 63, 63}},
				{254, {1, 1, 1}}, {255, {0, 0, 0}}}},
		{"blue", blue_keys, 4,
			{{1, {0, 0, 1}}, {32, {0, 0, 63}}, {96, {63, 63, 63}}, {127, {50, 50, 50}},
				{253, {1, 1, 1}}, {254, {0, 0, 0}}, {255, {0, 0, 0}}}},
		{"band", band_keys, 11,
			{{24, {60, 60, 60}}, {25, {63, 63, 63}}, {50, {0, 0, 0}}, {225, {63, 63, 63}},
				{254, {2, 2, 2}}, {255, {0, 0, 0}}}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		GuardedPalette out;
		build_gradient(c.keys, c.count, out.pal);
		expect_entries(out.pal, c.entries);
		for (int k = 0; k < PaletteBytes; ++k) {
			EXPECT_LE(out.pal[k], 63) << "component " << k;
		}
		EXPECT_TRUE(out.guards_intact());
	}
}

TEST(Gradient, TableRunningPastTheLastEntryStopsAtTheEndOfThePalette)
{
	// 200 entries, an empty descending pair, then 150 more that only fit for 56 entries; the
	// last pair is never reached.
	const GradientKey keys[] = {
		{0, 0, 0, 0}, {63, 0, 0, 200}, {0, 0, 0, 100}, {0, 63, 0, 250}, {0, 0, 63, 255}};
	GuardedPalette out;
	build_gradient(keys, 5, out.pal);
	// Entry 255 is 55 steps into the 150-entry pair: 63 * 55 / 150 = 23.
	expect_entries(out.pal, {{0, {0, 0, 0}}, {199, {62, 0, 0}}, {200, {0, 0, 0}}, {255, {0, 23, 0}}});
	EXPECT_TRUE(out.guards_intact());

	// Many long ascending pairs: several palettes' worth of entries asked for.
	const GradientKey saw[] = {{0, 0, 0, 0}, {63, 63, 63, 255}, {20, 30, 40, 0}, {63, 63, 63, 255},
		{0, 0, 0, 0}, {63, 63, 63, 255}};
	build_gradient(saw, 6, out.pal);
	// The first pair fills 0..254 and the drop back to position 0 writes nothing, so the third
	// pair gets only entry 255, at its starting colour.
	expect_entries(out.pal, {{0, {0, 0, 0}}, {254, {62, 62, 62}}, {255, {20, 30, 40}}});
	EXPECT_TRUE(out.guards_intact());
}

} // namespace
