#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "platform/pc.h"
#include "recorder.h"
#include "show/burst.h"
#include "show/main.h"
#include "show/palette_show.h"

namespace {

using machine::Rgb;
using machine::Ticks;
using system_test::entry_of;
using system_test::Recorder;

using Point = std::pair<int, int>;

constexpr int Width = 320;
constexpr int Height = 200;

// The burst as the display holds it after one call.
std::vector<std::uint8_t> draw_burst_on_a_machine()
{
	machine::Machine m;
	const auto result = m.run([] {
		draw_burst();
		return 0;
	});
	EXPECT_EQ(result.reason, machine::EndReason::Returned);
	const std::uint8_t* pixels = m.vga().graphics();
	return {pixels, pixels + Width * Height};
}

std::uint8_t pixel(const std::vector<std::uint8_t>& screen, const Point& p)
{
	return screen[static_cast<std::size_t>(p.second * Width + p.first)];
}

// The end points of the burst's lines, in drawing order: clockwise round the border from the
// top left corner, each corner twice.
std::vector<Point> border_in_drawing_order()
{
	std::vector<Point> ends;
	for (int x = 0; x < Width; ++x) {
		ends.push_back({x, 0});
	}
	for (int y = 0; y < Height; ++y) {
		ends.push_back({Width - 1, y});
	}
	for (int x = Width - 1; x >= 0; --x) {
		ends.push_back({x, Height - 1});
	}
	for (int y = Height - 1; y >= 0; --y) {
		ends.push_back({0, y});
	}
	return ends;
}

// The colour of line n (from 1): floor(1 + 0.246 n) in exact decimals until the accumulator
// passes 255 after line 1,033, then the count starts again from 1.
int line_colour(int n)
{
	if (n <= 1033) {
		return (1000 + 246 * n) / 1000;
	}
	constexpr int restarted[] = {1, 1, 1, 1, 2, 2, 2};
	return restarted[n - 1034];
}

TEST(Burst, EveryBorderPixelHasTheColourOfTheLastLineEndingThere)
{
	const auto screen = draw_burst_on_a_machine();
	const auto ends = border_in_drawing_order();
	ASSERT_EQ(ends.size(), 1040u);
	// A line from the centre reaches the border only at its own end point, so each border
	// pixel shows the last line that ends there: corners the second of their two.
	std::map<Point, int> last_line;
	for (std::size_t i = 0; i < ends.size(); ++i) {
		last_line[ends[i]] = static_cast<int>(i) + 1;
	}
	for (const auto& [end, n] : last_line) {
		SCOPED_TRACE(testing::Message() << "line " << n << " to (" << end.first << ", "
										<< end.second << ")");
		EXPECT_EQ(pixel(screen, end), line_colour(n));
	}
	// The first line of each edge ends at a corner: the top edge's is overdrawn by the very
	// last line. The 500th line, which a double-precision accumulator would draw in 123.
	EXPECT_EQ(pixel(screen, {0, 0}), 2);
	EXPECT_EQ(pixel(screen, {319, 0}), 79);
	EXPECT_EQ(pixel(screen, {319, 199}), 129);
	EXPECT_EQ(pixel(screen, {0, 199}), 207);
	EXPECT_EQ(pixel(screen, {319, 179}), 124);
	EXPECT_EQ(pixel(screen, {0, 7}), 255);
}

TEST(Burst, CoversTheScreenWithEveryIndexButZero)
{
	const auto screen = draw_burst_on_a_machine();
	std::array<int, 256> count{};
	for (const auto index : screen) {
		++count[index];
	}
	EXPECT_EQ(count[0], 0);
	for (int index = 1; index < 256; ++index) {
		EXPECT_GT(count[static_cast<std::size_t>(index)], 0) << "index " << index;
	}
	// The last line drawn through the centre is the 1,040th.
	EXPECT_EQ(pixel(screen, {160, 100}), 2);
}

TEST(Burst, Only81PixelsOfLine1033KeepIndex255)
{
	const auto screen = draw_burst_on_a_machine();
	// The line from (160, 100) to (0, 7) is x-major: its k-th pixel is at
	// (160 - k, 100 - floor(93 k / 160)).
	std::set<Point> line;
	for (int k = 0; k <= 160; ++k) {
		line.insert({160 - k, 100 - 93 * k / 160});
	}
	std::vector<Point> white;
	for (int i = 0; i < Width * Height; ++i) {
		if (screen[static_cast<std::size_t>(i)] == 255) {
			white.push_back({i % Width, i / Width});
		}
	}
	EXPECT_EQ(white.size(), 81u);
	for (const auto& p : white) {
		EXPECT_EQ(line.count(p), 1u) << "(" << p.first << ", " << p.second << ") is off the line";
	}
	EXPECT_EQ(pixel(screen, {0, 7}), 255);
}

// What the programs below share with the tests.
machine::Machine* running = nullptr;
Palette work;
Palette target;
bool waiting_after = false;
std::uint8_t code_after = 0;
int codes_first = 0;
Ticks returned_after = 0;

int fade_in_then_read_key()
{
	for (int i = 0; i < codes_first; ++i) {
		pc::dos_read_key();
	}
	const Ticks before = running->now();
	fade_in_cycling(work, target);
	returned_after = running->now() - before;
	waiting_after = pc::dos_key_waiting();
	code_after = pc::dos_read_key();
	return 0;
}

// A target with every level in it, and a non-black entry 255 that must not move.
void fill_target(Palette& pal)
{
	for (int k = 0; k < PaletteBytes; ++k) {
		pal[k] = static_cast<std::uint8_t>(k * 5 % 64);
	}
	pal[765] = 63;
	pal[766] = 50;
	pal[767] = 40;
}

TEST(FadeInCycling, WaitingKeyCodeEndsItBeforeAnything)
{
	const struct {
		const char* name;
		std::uint16_t key;
		int codes_first;
		std::uint8_t code_left;
	} cases[] = {
		{"a typed key", 0x1C0D, 0, 0x0D},
		{"the second code of an extended key", 0x48E0, 1, 0x48},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		system_test::fill_distinct(work);
		fill_target(target);
		Palette work_before;
		Palette target_before;
		std::memcpy(work_before, work, PaletteBytes);
		std::memcpy(target_before, target, PaletteBytes);
		machine::Machine m;
		running = &m;
		Recorder recorder;
		m.add_observer(&recorder);
		m.type_key(machine::KeyPress{c.key}, 0);
		codes_first = c.codes_first;
		const auto result = m.run(fade_in_then_read_key);
		running = nullptr;
		EXPECT_EQ(result.reason, machine::EndReason::Returned);
		EXPECT_TRUE(recorder.writes.empty());
		EXPECT_EQ(std::memcmp(work, work_before, PaletteBytes), 0);
		EXPECT_EQ(std::memcmp(target, target_before, PaletteBytes), 0);
		// One key test and nothing else: no retrace wait.
		EXPECT_EQ(returned_after, m.config().io_ticks);
		EXPECT_TRUE(waiting_after);
		EXPECT_EQ(code_after, c.code_left);
	}
}

// Where the colour now at entry e came from after n rotations upwards over 0..254.
int rotated_source(int e, int n)
{
	return e == 255 ? 255 : (e - n % 255 + 255) % 255;
}

TEST(FadeInCycling, UploadsOncePerFrameUntilAKeyArrives)
{
	const struct {
		const char* name;
		std::uint64_t key_frame;
	} cases[] = {
		{"key before the work palette has caught up", 20},
		{"key long after it has caught up", 100},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::memset(work, 0, PaletteBytes);
		fill_target(target);
		Palette target_start;
		std::memcpy(target_start, target, PaletteBytes);
		machine::Machine m;
		running = &m;
		Recorder recorder;
		m.add_observer(&recorder);
		const Ticks key_at = machine::frame_start(c.key_frame) + 12345;
		m.type_key(machine::KeyPress{0x1C0D}, key_at);
		codes_first = 0;
		const auto result = m.run(fade_in_then_read_key);
		running = nullptr;
		EXPECT_EQ(result.reason, machine::EndReason::Returned);

		ASSERT_EQ(recorder.writes.size() % 256, 0u);
		const int passes = static_cast<int>(recorder.writes.size() / 256);
		EXPECT_GE(passes, static_cast<int>(c.key_frame) - 1);
		EXPECT_LE(passes, static_cast<int>(c.key_frame) + 1);

		// Pass p uploads the work palette right after the retrace of frame p - 1, and before
		// the next frame: in the palettes' common rotation each component is min(p, target).
		for (int p = 1; p <= passes; ++p) {
			SCOPED_TRACE(testing::Message() << "pass " << p);
			const auto first = static_cast<std::size_t>((p - 1) * 256);
			const Ticks retrace_over = machine::frame_start(static_cast<std::uint64_t>(p - 1))
				+ 2 * machine::TicksPerLine;
			EXPECT_GE(recorder.writes[first].time, retrace_over);
			EXPECT_LT(recorder.writes[first].time, retrace_over + machine::TicksPerLine);
			EXPECT_LT(recorder.writes[first + 255].time,
				machine::frame_start(static_cast<std::uint64_t>(p)));
			for (int e = 0; e < PaletteEntries; ++e) {
				const auto& w = recorder.writes[first + static_cast<std::size_t>(e)].transfer;
				const int source = rotated_source(e, p);
				const auto level = [&](int component) {
					return static_cast<std::uint8_t>(std::min(p, int{target_start[3 * source + component]}));
				};
				const Rgb want{level(0), level(1), level(2)};
				if (w.index != e || !(w.rgb == want)) {
					ADD_FAILURE() << "entry " << e << " uploaded as entry " << int{w.index} << " "
						<< system_test::describe(w.rgb) << ", want " << system_test::describe(want);
					break;
				}
			}
		}

		// A key test after every pass; the first to see the key ends the loop.
		ASSERT_EQ(recorder.key_tests.size(), static_cast<std::size_t>(passes) + 2);
		for (int i = 0; i < passes; ++i) {
			EXPECT_FALSE(recorder.key_tests[static_cast<std::size_t>(i)].waiting) << "test " << i;
		}
		const auto& ending = recorder.key_tests[static_cast<std::size_t>(passes)];
		EXPECT_TRUE(ending.waiting);
		EXPECT_GE(ending.time, key_at);
		EXPECT_LT(recorder.key_tests[static_cast<std::size_t>(passes) - 1].time, key_at);

		// Both palettes rotated alike; the target itself is only rotated.
		for (int e = 0; e < PaletteEntries; ++e) {
			EXPECT_EQ(entry_of(target, e), entry_of(target_start, rotated_source(e, passes)))
				<< "entry " << e;
			EXPECT_EQ(m.vga().dac.entry(e), entry_of(work, e)) << "entry " << e;
		}
		EXPECT_EQ(std::memcmp(work, target, PaletteBytes) == 0, passes >= 63);
		// The key that ended the phase is still there.
		EXPECT_TRUE(waiting_after);
		EXPECT_EQ(code_after, 0x0D);
	}
}

// Every run loads the program afresh, as DOS does: a second whole show in one process uploads
// exactly what the first did, at the same times, its fade-in starting from black again.
TEST(Show, ASecondRunInOneProcessIsTheFirstAgain)
{
	const auto whole_show = [] {
		machine::Machine m;
		Recorder recorder;
		m.add_observer(&recorder);
		const Ticks s = machine::TicksPerSecond;
		for (const auto& [word, at] : {std::pair{0x1C0D, 1 * s}, {0x3920, 3 * s}, {0x3920, 5 * s}, {0x2D78, 8 * s}}) {
			m.type_key(machine::KeyPress{static_cast<std::uint16_t>(word)}, at);
		}
		const machine::RunResult result = m.run(show::main);
		EXPECT_EQ(result.status, 'x');
		return recorder;
	};
	const Recorder first = whole_show();
	const Recorder second = whole_show();
	ASSERT_EQ(first.writes.size(), second.writes.size());
	for (std::size_t i = 0; i < first.writes.size(); ++i) {
		const auto& a = first.writes[i];
		const auto& b = second.writes[i];
		if (a.time != b.time || a.transfer.index != b.transfer.index || !(a.transfer.rgb == b.transfer.rgb)) {
			FAIL() << "upload " << i << " of the second run: entry " << int{b.transfer.index} << " "
				   << system_test::describe(b.transfer.rgb) << ", the first run's: entry " << int{a.transfer.index}
				   << " " << system_test::describe(a.transfer.rgb);
		}
	}
	EXPECT_EQ(first.frames, second.frames);
}

} // namespace
