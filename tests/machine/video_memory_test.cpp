#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/vga/font.h"
#include "machine/vga/frame.h"
#include "platform/pc.h"

// Video memory as the beam reads it: small programs on the machine that store to video memory
// or set a mode while frame 1 is drawn, against every dot of frames 1 and 2.
namespace machine {
namespace {

constexpr std::uint32_t Black = 0xFF000000u;
constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Green = 0xFF00FF00u;

Machine* running = nullptr;

constexpr Ticks at(int line, int dot, int ticks = 0)
{
	return static_cast<Ticks>(line) * TicksPerLine + static_cast<Ticks>(dot) * TicksPerDot + static_cast<Ticks>(ticks);
}

void wait_until(Ticks t)
{
	ASSERT_GE(t, running->now());
	running->advance(t - running->now());
}

void write_colour(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
	pc::port_out(0x3C8, index);
	pc::port_out(0x3C9, r);
	pc::port_out(0x3C9, g);
	pc::port_out(0x3C9, b);
}

void store(int x, int y, std::uint8_t index)
{
	pc::video_memory()[y * 320 + x] = index;
}

// Mode 13h, every pixel index 1 (red); index 2 is green, index 3 red as well.
void red_screen()
{
	pc::bios_video(0x0013);
	for (int i = 0; i < 64000; ++i) {
		pc::video_memory()[i] = 1;
	}
	write_colour(1, 63, 0, 0);
	write_colour(2, 0, 63, 0);
	write_colour(3, 63, 0, 0);
}

// What a case's program does in frame 1, at a tick after its first visible dot.
struct Store {
	Ticks at;
	int x;
	int y;
	std::uint8_t index;
};

struct Shot {
	VideoMode mode = VideoMode::Graphics;
	PictureSize exact;
	std::vector<std::uint32_t> dots; // 640 or 720 x 400
	bool one_palette = false;
	std::uint32_t dot(int line, int d) const
	{
		const int across = mode == VideoMode::Text ? 720 : 640;
		return dots[static_cast<std::size_t>(line * across + d)];
	}
};

class Keep : public FrontEnd {
public:
	std::vector<Shot> shots;
	void frame(Machine&, const Frame& f) override
	{
		if (f.number < 1 || f.number > 2) {
			return;
		}
		Shot shot;
		shot.mode = f.mode;
		shot.exact = exact_size(f);
		shot.one_palette = f.one_palette();
		const int across = f.mode == VideoMode::Text ? 720 : 640;
		shot.dots.resize(static_cast<std::size_t>(across * 400));
		render_picture(f, across, 400, shot.dots.data());
		// The exact picture holds the same dots.
		std::vector<std::uint32_t> exact(static_cast<std::size_t>(shot.exact.width * shot.exact.height));
		render_picture(f, shot.exact.width, shot.exact.height, exact.data());
		int wrong = 0;
		for (int line = 0; line < 400; ++line) {
			for (int d = 0; d < across; ++d) {
				const int x = d * shot.exact.width / across;
				const int y = line * shot.exact.height / 400;
				wrong += exact[static_cast<std::size_t>(y * shot.exact.width + x)] != shot.dot(line, d);
			}
		}
		EXPECT_EQ(wrong, 0) << "dots that the exact picture of frame " << f.number << " does not show";
		shots.push_back(std::move(shot));
	}
};

std::vector<Store> stores;

int storing_program()
{
	red_screen();
	for (const Store& s : stores) {
		wait_until(TicksPerFrame + s.at);
		store(s.x, s.y, s.index);
	}
	wait_until(frame_start(2) + 1);
	return 0;
}

std::vector<Shot> run(int (*program)(), DacTiming timing)
{
	Machine machine(Config{DefaultIoTicks, timing});
	running = &machine;
	Keep keep;
	machine.set_front_end(&keep);
	machine.run(program);
	running = nullptr;
	return keep.shots;
}

// A pixel (x, y) of a mode 13h frame: its four dots, as one colour if they agree.
struct PixelWant {
	int x;
	int y;
	std::uint32_t top;    // on scanline 2y
	std::uint32_t bottom; // on scanline 2y + 1
};

struct StoreCase {
	const char* name;
	std::vector<Store> stores;
	std::vector<PixelWant> frame_1; // every other pixel red
	PictureSize exact;
};

const StoreCase store_cases[] = {
	{"below the beam: shows in this frame; above it: in the next",
		{{at(100, 0), 10, 80, 2}, {at(100, 0), 10, 20, 2}},
		{{10, 80, Green, Green}},
		{320, 200}},
	{"between the two scanlines of its pixel",
		{{at(160, 100), 10, 80, 2}},
		{{10, 80, Red, Green}},
		{320, 400}},
	{"at the first dot of the pixel's read: shows on it",
		{{at(160, 20), 10, 80, 2}},
		{{10, 80, Green, Green}},
		{320, 200}},
	{"a tick after it: the scanline has read the pixel",
		{{at(160, 20, 1), 10, 80, 2}},
		{{10, 80, Red, Green}},
		{320, 400}},
	{"in the pixel's second dot: read already at its first",
		{{at(160, 21), 10, 80, 2}},
		{{10, 80, Red, Green}},
		{320, 400}},
	{"an index of the same colour: nothing shows",
		{{at(160, 100), 10, 80, 3}, {at(300, 0), 200, 199, 3}},
		{},
		{320, 200}},
	{"in the bottom border: the next frame",
		{{at(405, 0), 10, 199, 2}},
		{},
		{320, 200}},
	{"two stores to one pixel in a frame: each from its tick",
		{{at(100, 0), 10, 80, 2}, {at(161, 0), 10, 80, 1}},
		{{10, 80, Green, Red}},
		{320, 400}},
};

TEST(VideoMemory, AStoreShowsFromTheDotTheBeamIsAt)
{
	for (const StoreCase& c : store_cases) {
		SCOPED_TRACE(c.name);
		stores = c.stores;
		const auto shots = run(storing_program, DacTiming::Beam);
		ASSERT_EQ(shots.size(), 2u);
		const Shot& shot = shots[0];
		EXPECT_EQ(shot.exact, c.exact);
		int wrong = 0;
		for (int line = 0; line < 400; ++line) {
			for (int d = 0; d < 640; ++d) {
				std::uint32_t want = Red;
				for (const PixelWant& p : c.frame_1) {
					if (d / 2 == p.x && line / 2 == p.y) {
						want = line % 2 == 0 ? p.top : p.bottom;
					}
				}
				wrong += shot.dot(line, d) != want;
			}
		}
		EXPECT_EQ(wrong, 0) << "dots of frame 1 that differ";
		// Frame 2 shows memory as the program left it.
		wrong = 0;
		for (int line = 0; line < 400; ++line) {
			for (int d = 0; d < 640; ++d) {
				std::uint32_t want = Red;
				for (const Store& s : c.stores) {
					if (d / 2 == s.x && line / 2 == s.y) {
						want = s.index == 2 ? Green : Red;
					}
				}
				wrong += shots[1].dot(line, d) != want;
			}
		}
		EXPECT_EQ(wrong, 0) << "dots of frame 2 that differ";
		EXPECT_TRUE(shots[1].one_palette);

		// Frame timing shows memory as it stands at vertical sync in the whole frame.
		const auto frame_timed = run(storing_program, DacTiming::Frame);
		ASSERT_EQ(frame_timed.size(), 2u);
		EXPECT_TRUE(frame_timed[0].one_palette);
		const auto sync = at(VsyncFirstLine, 0);
		wrong = 0;
		for (int line = 0; line < 400; ++line) {
			for (int d = 0; d < 640; ++d) {
				std::uint32_t want = Red;
				for (const Store& s : c.stores) {
					if (s.at < sync && d / 2 == s.x && line / 2 == s.y) {
						want = s.index == 2 ? Green : Red;
					}
				}
				wrong += frame_timed[0].dot(line, d) != want;
			}
		}
		EXPECT_EQ(wrong, 0) << "dots of frame 1 in frame timing that differ";
	}
}

// DAC writes that change no colour on the screen, between the two dots of a pixel: a
// register no pixel shows, and the shown one given the level it has.
int unseen_writes()
{
	red_screen();
	wait_until(TicksPerFrame + at(100, 201) - 3 * DefaultIoTicks);
	write_colour(5, 0, 63, 0);
	wait_until(TicksPerFrame + at(201, 1) - 3 * DefaultIoTicks);
	write_colour(1, 63, 0, 0);
	wait_until(frame_start(2) + 1);
	return 0;
}

TEST(VideoMemory, TheExactSizeFollowsWhatTheDotsShow)
{
	const auto shots = run(unseen_writes, DacTiming::Beam);
	ASSERT_EQ(shots.size(), 2u);
	EXPECT_FALSE(shots[0].one_palette);
	EXPECT_EQ(shots[0].exact, (PictureSize{320, 200}));
	EXPECT_EQ(std::count(shots[0].dots.begin(), shots[0].dots.end(), Red), 640 * 400);
}

// Text written while the beam is in the first row of cells: the scanlines of the row it has
// drawn show the cells as they were, the rest the new text.
int text_written_mid_row()
{
	pc::bios_video(0x0003);
	wait_until(TicksPerFrame + at(8, 0));
	pc::dos_write("AB", 2);
	wait_until(frame_start(2) + 1);
	return 0;
}

// Text mode, then mode 13h set while frame 1 is drawn: the text above the beam, black from the
// mode set's dot on; frame 2 is the new mode's.
int mode_set_mid_frame()
{
	pc::bios_video(0x0003);
	pc::dos_write("AB", 2);
	wait_until(TicksPerFrame + at(6, 300));
	pc::bios_video(0x0013);
	for (int i = 0; i < 64000; ++i) {
		pc::video_memory()[i] = 1;
	}
	write_colour(1, 63, 0, 0);
	wait_until(frame_start(2) + 1);
	return 0;
}

// The same mode set in the bottom border, after the last visible dot: frame 1 is the text
// screen whole, its cursor where the text left it.
int mode_set_in_border()
{
	pc::bios_video(0x0003);
	pc::dos_write("AB", 2);
	wait_until(TicksPerFrame + at(405, 0));
	pc::bios_video(0x0013);
	wait_until(frame_start(2) + 1);
	return 0;
}

// The text dots of cells "AB" at the top left, light grey on black: what a frame shows on
// scanline line of row 0 at dot d.
std::uint32_t text_dot(int line, int d)
{
	if (line >= CellHeight || d >= 2 * CellWidth || d % CellWidth == 8) {
		return Black;
	}
	const std::uint8_t bits = vga_font_8x16['A' + d / CellWidth][line];
	return ((bits >> (7 - d % CellWidth)) & 1) != 0 ? 0xFFAAAAAAu : Black;
}

TEST(VideoMemory, TextAndModeSetsUnderTheBeam)
{
	struct Case {
		const char* name;
		int (*program)();
		VideoMode frame_1_mode;
		BeamPosition text_from; // AB shows from here on
		BeamPosition blank_from;
		bool one_palette;
	};
	const Case cases[] = {
		{"text written under the beam", text_written_mid_row, VideoMode::Text, {8, 0}, {400, 0}, false},
		// Dot 300 of mode 13h's clock is tick 1,500 of the line: text dot 338.
		{"a mode set under the beam", mode_set_mid_frame, VideoMode::Text, {0, 0}, {6, 338}, false},
		{"a mode set in the bottom border", mode_set_in_border, VideoMode::Text, {0, 0}, {400, 0}, true},
	};
	const auto before = [](BeamPosition p, int line, int d) { return line < p.line || (line == p.line && d < p.dot); };
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const auto shots = run(c.program, DacTiming::Beam);
		ASSERT_EQ(shots.size(), 2u);
		const Shot& shot = shots[0];
		ASSERT_EQ(shot.mode, c.frame_1_mode);
		EXPECT_EQ(shot.one_palette, c.one_palette);
		int wrong = 0;
		for (int line = 0; line < 400; ++line) {
			for (int d = 0; d < 720; ++d) {
				// The cursor, after the text, blinks on in frame 1: cell 2's lines 13 and 14.
				std::uint32_t want = before(c.text_from, line, d) ? Black : text_dot(line, d);
				if (!before(c.text_from, line, d) && d / CellWidth == 2 && (line == 13 || line == 14)) {
					want = 0xFFAAAAAAu;
				}
				if (!before(c.blank_from, line, d)) {
					want = Black;
				}
				wrong += shot.dot(line, d) != want;
			}
		}
		EXPECT_EQ(wrong, 0) << "dots of frame 1 that differ";
	}
	// Frame 2 of the mode set is the new mode's throughout.
	const auto shots = run(mode_set_mid_frame, DacTiming::Beam);
	ASSERT_EQ(shots.size(), 2u);
	EXPECT_EQ(shots[1].mode, VideoMode::Graphics);
	EXPECT_TRUE(shots[1].one_palette);
	EXPECT_EQ(std::count(shots[1].dots.begin(), shots[1].dots.end(), Red), 640 * 400);
	// Frame timing: the mode as it stands at vertical sync, the whole frame.
	const auto frame_timed = run(mode_set_mid_frame, DacTiming::Frame);
	ASSERT_EQ(frame_timed.size(), 2u);
	EXPECT_EQ(frame_timed[0].mode, VideoMode::Graphics);
	EXPECT_EQ(std::count(frame_timed[0].dots.begin(), frame_timed[0].dots.end(), Red), 640 * 400);
}

} // namespace
} // namespace machine
