/*
 * Checks the palette arithmetic of the fades and the uploads a cross-fade makes. fade_up_step,
 * fade_down and copy_palette are called directly on local palettes and compared with a formula or
 * a table. cross_fade runs on an emulated machine with a Recorder attached, and its DAC writes are
 * compared in order with the level that shown computes. Those programs capture nothing, so their
 * palettes, and the machine where the clock is needed, are put in namespace-scope variables before
 * the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "machine/machine.h"
#include "palette/fades.h"
#include "recorder.h"

namespace {

using machine::Rgb;
using system_test::entry_of;
using system_test::Recorder;

void fill(Palette& pal, std::uint8_t level)
{
	std::memset(pal, level, PaletteBytes);
}

// Component k holds level k mod 64, so every level 0..63 occurs twelve times.
void fill_all_levels(Palette& pal)
{
	for (int k = 0; k < PaletteBytes; ++k) {
		pal[k] = static_cast<std::uint8_t>(k % 64);
	}
}

bool same(const Palette& a, const Palette& b)
{
	return std::memcmp(a, b, PaletteBytes) == 0;
}

// Rounds down for negative a too, where the / operator rounds towards zero; b must be positive.
// floor_div(-63, 128) is -((63 + 127) / 128) = -1, while -63 / 128 is 0.
int floor_div(int a, int b)
{
	return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// All components of the palette start at level and all those of the target hold target; want is
// the level after a single call with the given steps.
struct FadeUpCase {
	const char* name;
	std::uint8_t level;
	std::uint8_t target;
	std::int16_t steps;
	std::uint8_t want;
};

// Covers the ways a step count can have no effect or be cut short: target reached, target darker,
// count zero or negative. The last row needs unsigned bytes, since 200 read as a signed byte is
// -56 and would look darker than 100.
const FadeUpCase fade_up_cases[] = {
	{"one step", 0, 63, 1, 1},
	{"as many steps as levels", 0, 63, 63, 63},
	{"stops at the target", 0, 63, 100, 63},
	{"last step", 62, 63, 5, 63},
	{"already there", 40, 40, 3, 40},
	{"darker target is not approached", 40, 10, 1, 40},
	{"darker target, many steps", 63, 0, 200, 63},
	{"no steps", 0, 63, 0, 0},
	{"negative steps", 0, 63, -1, 0},
	{"most negative steps", 10, 63, -32768, 10},
	{"bytes compare unsigned", 100, 200, 1, 101},
};

TEST(FadeUp, RaisesComponentsBelowTheTargetByOnePerStep)
{
	for (const auto& c : fade_up_cases) {
		SCOPED_TRACE(c.name);
		Palette pal;
		Palette target;
		fill(pal, c.level);
		fill(target, c.target);
		fade_up_step(pal, target, c.steps);
		for (int k = 0; k < PaletteBytes; ++k) {
			ASSERT_EQ(pal[k], c.want) << "component " << k;
		}
		// The target is only an input and must come through unchanged.
		for (int k = 0; k < PaletteBytes; ++k) {
			ASSERT_EQ(target[k], c.target) << "target component " << k;
		}
	}
}

TEST(FadeUp, ReachesAnyTargetFromBlackInSixtyThreeSteps)
{
	Palette target;
	fill_all_levels(target);
	Palette pal;
	fill(pal, 0);
	for (int n = 1; n <= 63; ++n) {
		fade_up_step(pal, target, 1);
		for (int k = 0; k < PaletteBytes; ++k) {
			// A component rises by one a step until it meets its target and then waits. Component
			// 70 has target 6, so it reads 5 after step 5 and 6 from step 6 on.
			ASSERT_EQ(pal[k], std::min(n, k % 64)) << "step " << n << ", component " << k;
		}
	}
	EXPECT_TRUE(same(pal, target));

	// Components above their target stay where they are while the others rise.
	Palette mixed;
	// The even components start at 63 and their targets, k % 64 with k even, are at most 62, so
	// they are all above the target. The odd ones start at 0 and have to rise.
	for (int k = 0; k < PaletteBytes; ++k) {
		mixed[k] = static_cast<std::uint8_t>(k % 2 == 0 ? 63 : 0);
	}
	fade_up_step(mixed, target, 63);
	for (int k = 0; k < PaletteBytes; ++k) {
		EXPECT_EQ(mixed[k], k % 2 == 0 ? 63 : k % 64) << "component " << k;
	}
}

TEST(FadeDown, OneStepLowersEveryNonZeroLevelByOne)
{
	// Pairs of the level before and after. One repetition leaves 127/128 of a level, rounded down:
	// 63 * 127 / 128 is 62, and 1 drops to 0.
	const std::uint8_t levels[][2] = {{0, 0}, {1, 0}, {2, 1}, {32, 31}, {62, 61}, {63, 62}};
	for (const auto& l : levels) {
		SCOPED_TRACE(testing::Message() << "level " << int{l[0]});
		Palette pal;
		fill(pal, l[0]);
		fade_down(pal, 1);
		for (int k = 0; k < PaletteBytes; ++k) {
			ASSERT_EQ(pal[k], l[1]) << "component " << k;
		}
	}
}

TEST(FadeDown, RepetitionsScaleEveryLevelByTheRemainingFraction)
{
	for (int n = 0; n <= 128; ++n) {
		SCOPED_TRACE(testing::Message() << "repetitions " << n);
		Palette pal;
		fill_all_levels(pal);
		fade_down(pal, static_cast<std::int16_t>(n));
		for (int k = 0; k < PaletteBytes; ++k) {
			const int v = k % 64;
			// The loss is proportional, so the levels reach black together and not one after
			// another. After 64 repetitions 63 has become 31 and 2 has become 1; after 128 nothing
			// is left.
			ASSERT_EQ(pal[k], v * (128 - n) / 128) << "level " << v;
		}
	}
}

TEST(FadeDown, OnlyTheLowByteOfTheStepsCounts)
{
	struct Case {
		const char* name;
		std::int16_t steps;
		// The number of repetitions that take effect: the low byte of steps read as unsigned, but
		// at most 128, by which point the palette is black. 0x1240 has low byte 0x40, so 64; -1
		// has 0xFF, so 255, cut to 128.
		int repetitions;
	};
	const Case cases[] = {
		{"129", 129, 128},
		{"200", 200, 128},
		{"255", 255, 128},
		{"256 is none", 256, 0},
		{"257 is one", 257, 1},
		{"0x1240 is 64", 0x1240, 64},
		{"-1 is 255", -1, 128},
		{"-256 is none", -256, 0},
		{"most negative is none", -32768, 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		Palette pal;
		fill_all_levels(pal);
		fade_down(pal, c.steps);
		for (int k = 0; k < PaletteBytes; ++k) {
			const int v = k % 64;
			ASSERT_EQ(pal[k], v * (128 - c.repetitions) / 128) << "level " << v;
		}
	}
}

TEST(FadeDown, CallsDoNotCarryOver)
{
	// Each call starts again from the palette it is given.
	Palette pal;
	fill_all_levels(pal);
	fade_down(pal, 64);
	fade_down(pal, 64);
	for (int k = 0; k < PaletteBytes; ++k) {
		const int v = k % 64;
		// Two calls of 64 halve the level twice, rounding down each time: 63 becomes 31 and then
		// 15. If the second call carried on from the first, 128 repetitions would have been done
		// and all levels would be 0.
		ASSERT_EQ(pal[k], v / 2 / 2) << "level " << v;
	}
}

TEST(CopyPalette, CopiesAll768BytesAndNothingMore)
{
	// The palette sits between two marker blocks, so a copy that runs over either end changes a
	// byte that is checked.
	struct {
		std::uint8_t before[32];
		Palette pal;
		std::uint8_t after[32];
	} dst;
	std::memset(&dst, 0xEE, sizeof dst);
	Palette src;
	system_test::fill_distinct(src);
	Palette original;
	std::memcpy(original, src, PaletteBytes);
	copy_palette(src, dst.pal);
	EXPECT_TRUE(same(dst.pal, src));
	EXPECT_TRUE(same(src, original));
	for (int i = 0; i < 32; ++i) {
		EXPECT_EQ(dst.before[i], 0xEE);
		EXPECT_EQ(dst.after[i], 0xEE);
	}
}

// Cross-fades run on a machine; the palettes reach the program through these.
constexpr int PairBatches = 6; // 4,096 (from, to) pairs, 768 to a palette
// The pairs do not fill the batches exactly: six palettes have 4,608 components, so the last 512
// repeat the first pairs.
Palette batch_from[PairBatches];
Palette batch_to[PairBatches];
Palette fade_from;
Palette fade_to;
// Lets a program without captures read the clock of its machine. It is set only around a run, and
// cleared before the machine goes out of scope.
machine::Machine* running = nullptr;
machine::Ticks fade_began = 0;
machine::Ticks fade_ended = 0;

// The level a component shows at upload m of 128.
int shown(int from, int to, int m)
{
	// Rounds down in both directions. From 0 to 63, m = 64 gives 4032 / 128 = 31; from 63 to 0, m
	// = 1 gives 63 - 1 = 62, so a falling level drops at the very first upload.
	return from + floor_div((to - from) * m, 128);
}

// Checks that writes[first..] hold 128 uploads of all 256 entries, upload m showing level
// shown(from, to, m) in every component; reports the first difference only.
void expect_cross_fade(const std::vector<system_test::TimedTransfer>& writes, std::size_t first,
	const Palette& from, const Palette& to)
{
	ASSERT_GE(writes.size(), first + 128 * 256);
	for (int m = 1; m <= 128; ++m) {
		for (int e = 0; e < PaletteEntries; ++e) {
			// Uploads are 256 writes apart and counted from 1, so upload 2 starts at first + 256.
			const auto& w = writes[first + static_cast<std::size_t>((m - 1) * 256 + e)].transfer;
			const Rgb want{static_cast<std::uint8_t>(shown(from[3 * e], to[3 * e], m)),
				static_cast<std::uint8_t>(shown(from[3 * e + 1], to[3 * e + 1], m)),
				static_cast<std::uint8_t>(shown(from[3 * e + 2], to[3 * e + 2], m))};
			if (w.index != e || !(w.rgb == want)) {
				ADD_FAILURE() << "upload " << m << ", entry " << e << ": wrote entry " << int{w.index}
					<< " as " << system_test::describe(w.rgb) << ", want " << system_test::describe(want);
				// Stopping here keeps one mistake from being reported for thousands of later
				// writes.
				return;
			}
		}
	}
}

TEST(CrossFade, EveryUploadIsTheFloorOfTheLinearMix)
{
	for (int b = 0; b < PairBatches; ++b) {
		for (int k = 0; k < PaletteBytes; ++k) {
			// Runs through all 64 * 64 combinations of a from and a to level. Pair 200, for
			// example, is from 3 to 8.
			const int pair = (b * PaletteBytes + k) % 4096;
			batch_from[b][k] = static_cast<std::uint8_t>(pair / 64);
			batch_to[b][k] = static_cast<std::uint8_t>(pair % 64);
		}
	}
	machine::Machine m;
	Recorder recorder;
	m.add_observer(&recorder);
	const auto result = m.run([] {
		for (int b = 0; b < PairBatches; ++b) {
			cross_fade(batch_from[b], batch_to[b]);
		}
		return 0;
	});
	EXPECT_EQ(result.reason, machine::EndReason::Returned);
	// Checked before the loop, so that each batch's stretch of 128 * 256 writes starts where it is
	// expected.
	ASSERT_EQ(recorder.writes.size(), std::size_t{PairBatches * 128 * 256});
	for (int b = 0; b < PairBatches; ++b) {
		SCOPED_TRACE(testing::Message() << "batch " << b);
		expect_cross_fade(recorder.writes, static_cast<std::size_t>(b) * 128 * 256, batch_from[b],
			batch_to[b]);
	}
	// Upload 128 shows the target itself, so the DAC must end up holding the last palette faded
	// to.
	for (int e = 0; e < PaletteEntries; ++e) {
		EXPECT_EQ(m.vga().dac.entry(e), entry_of(batch_to[PairBatches - 1], e)) << "entry " << e;
	}
}

TEST(CrossFade, BlackToWhitePassesHalfWayAtStep64)
{
	fill(fade_from, 0);
	fill(fade_to, 63);
	machine::Machine m;
	Recorder recorder;
	m.add_observer(&recorder);
	m.run([] {
		cross_fade(fade_from, fade_to);
		return 0;
	});
	ASSERT_EQ(recorder.writes.size(), std::size_t{128 * 256});
	// The level is 63 * upload / 128 rounded down: 126 / 128 is still 0 at upload 2, 189 / 128 is
	// 1 at upload 3, and only upload 128 reaches 63.
	const struct {
		int upload;
		std::uint8_t level;
	} steps[] = {{1, 0}, {2, 0}, {3, 1}, {64, 31}, {127, 62}, {128, 63}};
	for (const auto& s : steps) {
		SCOPED_TRACE(testing::Message() << "upload " << s.upload);
		for (int e = 0; e < PaletteEntries; ++e) {
			const auto& w = recorder.writes[static_cast<std::size_t>((s.upload - 1) * 256 + e)].transfer;
			ASSERT_EQ(w.index, e);
			ASSERT_EQ(w.rgb, (Rgb{s.level, s.level, s.level})) << "entry " << e;
		}
	}
}

// Equal palettes are no shortcut: all 128 uploads must still be made, so the fade writes as much
// as any other.
TEST(CrossFade, IdenticalPalettesUploadTheSameColours128Times)
{
	system_test::fill_distinct(fade_from);
	std::memcpy(fade_to, fade_from, PaletteBytes);
	machine::Machine m;
	Recorder recorder;
	m.add_observer(&recorder);
	m.run([] {
		cross_fade(fade_from, fade_to);
		return 0;
	});
	ASSERT_EQ(recorder.writes.size(), std::size_t{128 * 256});
	for (std::size_t i = 0; i < recorder.writes.size(); ++i) {
		const int e = static_cast<int>(i % 256);
		const auto& w = recorder.writes[i].transfer;
		ASSERT_EQ(w.index, e) << "write " << i;
		ASSERT_EQ(w.rgb, entry_of(fade_from, e)) << "write " << i;
	}
}

TEST(CrossFade, RunsUnpacedWithoutLookingAtTheKeyboard)
{
	fill_all_levels(fade_from);
	fill(fade_to, 7);
	machine::Machine m;
	running = &m;
	Recorder recorder;
	m.add_observer(&recorder);
	// A key is waiting throughout: the fade neither looks at it nor stops for it.
	m.type_key(machine::KeyPress{0x1C0D}, 0);
	m.run([] {
		fade_began = running->now();
		cross_fade(fade_from, fade_to);
		fade_ended = running->now();
		return 0;
	});
	// m is destroyed when the test ends; the pointer must not outlive it.
	running = nullptr;
	// Four port writes per entry and upload, and no other port access: no retrace wait.
	EXPECT_EQ(fade_ended - fade_began, 128u * 256u * 4u * m.config().io_ticks);
	EXPECT_TRUE(recorder.key_tests.empty());
	EXPECT_EQ(recorder.writes.size(), std::size_t{128 * 256});
	// The key is still in the buffer, so the fade did not take it either.
	EXPECT_EQ(m.keyboard().size(), 1);
}

} // namespace
