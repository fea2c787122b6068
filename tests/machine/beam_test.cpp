#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/bios/video.h"
#include "machine/machine.h"
#include "machine/vga/frame.h"
#include "platform/pc.h"

// Small programs run on the machine, each writing the DAC at known ticks, against the colour
// every dot of the frames they make should show.
namespace machine {
namespace {

constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Green = 0xFF00FF00u;

// What a test program does; the program reads it from here, as it takes no arguments.
struct Script {
	VideoMode mode = VideoMode::Graphics;
	bool mask = false;  // write the pixel mask instead of a colour register
	Ticks write_at = 0; // after the first visible dot of frame 1
};
Script script;
Machine* running = nullptr;

void wait_until(Ticks t)
{
	ASSERT_GE(t, running->now());
	running->advance(t - running->now());
}

// Stores value in count bytes of video memory from offset, as the program does.
void fill_video(int offset, int count, std::uint8_t value)
{
	pc::VideoByte* const video = pc::video_memory();
	for (int i = offset; i < offset + count; ++i) {
		video[i] = value;
	}
}

void write_colour(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
	pc::port_out(0x3C8, index);
	pc::port_out(0x3C9, r);
	pc::port_out(0x3C9, g);
	pc::port_out(0x3C9, b);
}

// Every dot shows red. In mode 13h the dots are index 21h, which the pixel mask 0Fh turns
// into 01h, green; text cells of colour 1 on 1 show entry 01h, which the mask 00h turns into
// entry 00h, green. At write_at in frame 1 the red register turns green, or the mask changes.
int one_write()
{
	const bool text = script.mode == VideoMode::Text;
	pc::bios_video(text ? 0x0003 : 0x0013);
	if (text) {
		running->vga().text.fill(0x1120);
	} else {
		fill_video(0, 64000, 0x21);
	}
	const std::uint8_t shown = text ? 0x01 : 0x21;
	write_colour(shown, 63, 0, 0);
	write_colour(static_cast<std::uint8_t>(shown & (text ? 0x00 : 0x0F)), 0, 63, 0);
	const Ticks at = TicksPerFrame + script.write_at;
	const Ticks io = running->config().io_ticks;
	if (script.mask) {
		wait_until(at);
		pc::port_out(0x3C6, text ? 0x00 : 0x0F);
	} else {
		wait_until(at - 3 * io);
		write_colour(shown, 0, 63, 0);
	}
	wait_until(frame_start(2) + 1);
	return 0;
}

// The frames 1 and 2 as pictures: at their exact size and at the full 640 or 720 dots by 400.
struct Shot {
	PictureSize exact;
	std::vector<std::uint32_t> exact_picture;
	std::vector<std::uint32_t> dots;
	bool one_palette = false;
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
		shot.exact = exact_size(f);
		shot.one_palette = f.one_palette();
		shot.exact_picture.resize(static_cast<std::size_t>(shot.exact.width * shot.exact.height));
		render_picture(f, shot.exact.width, shot.exact.height, shot.exact_picture.data());
		const int dots = f.mode == VideoMode::Text ? 720 : 640;
		shot.dots.resize(static_cast<std::size_t>(dots * 400));
		render_picture(f, dots, 400, shot.dots.data());
		shots.push_back(std::move(shot));
	}
};

std::vector<Shot> run(const Script& s, DacTiming timing, Ticks io = DefaultIoTicks)
{
	script = s;
	Machine machine(Config{io, timing});
	running = &machine;
	Keep keep;
	machine.set_front_end(&keep);
	machine.run(one_write);
	running = nullptr;
	return keep.shots;
}

constexpr Ticks at(int line, int dot, int ticks = 0)
{
	return static_cast<Ticks>(line) * TicksPerLine + static_cast<Ticks>(dot) * TicksPerDot + static_cast<Ticks>(ticks);
}

struct Case {
	const char* name;
	Script script;
	BeamPosition first;  // where the new colour first shows in frame 1; line 400: not in it
	PictureSize exact;   // frame 1's exact size
};

const Case cases[] = {
	{"at the first dot of an even scanline: whole lines", {VideoMode::Graphics, false, at(100, 0)}, {100, 0}, {320, 200}},
	{"at the first dot of an odd scanline: the pair differs", {VideoMode::Graphics, false, at(101, 0)}, {101, 0}, {320, 400}},
	{"at the first dot of a pixel", {VideoMode::Graphics, false, at(100, 200)}, {100, 200}, {320, 400}},
	{"at the second dot of a pixel", {VideoMode::Graphics, false, at(100, 201)}, {100, 201}, {640, 400}},
	{"within a dot: from the next one", {VideoMode::Graphics, false, at(100, 200, 3)}, {100, 201}, {640, 400}},
	{"in horizontal blanking: from the next line", {VideoMode::Graphics, false, at(100, 700)}, {101, 0}, {320, 400}},
	{"at the last visible dot", {VideoMode::Graphics, false, at(399, 639)}, {399, 639}, {640, 400}},
	{"just after the last visible dot", {VideoMode::Graphics, false, at(399, 639, 1)}, {400, 0}, {320, 200}},
	{"in the bottom border, before sync", {VideoMode::Graphics, false, at(405, 0)}, {400, 0}, {320, 200}},
	{"at the very first dot", {VideoMode::Graphics, false, at(0, 0)}, {0, 0}, {320, 200}},
	{"pixel mask, mid-line", {VideoMode::Graphics, true, at(200, 320)}, {200, 320}, {320, 400}},
	{"text: at the start of text dot 100", {VideoMode::Text, false, at(50, 0, 444)}, {50, 100}, {720, 400}},
	{"text: just after it, from dot 101", {VideoMode::Text, false, at(50, 0, 445)}, {50, 101}, {720, 400}},
	{"text: the ninth dot of a cell", {VideoMode::Text, false, at(7, 0, 40 * 17 / 9)}, {7, 17}, {720, 400}},
	{"text: pixel mask", {VideoMode::Text, true, at(300, 100)}, {300, 113}, {720, 400}},
};

// The colour the dot (line, dot) should show in frame 1 of case c.
std::uint32_t expected(const Case& c, int line, int dot)
{
	const bool after = line > c.first.line || (line == c.first.line && dot >= c.first.dot);
	return after ? Green : Red;
}

TEST(Beam, OneWriteShowsFromTheDotTheBeamIsAt)
{
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const auto shots = run(c.script, DacTiming::Beam);
		ASSERT_EQ(shots.size(), 2u);
		const Shot& torn = shots[0];
		EXPECT_EQ(torn.exact, c.exact);
		EXPECT_EQ(torn.one_palette, c.first.line >= 400);
		const int dots = c.script.mode == VideoMode::Text ? 720 : 640;
		int wrong = 0;
		for (int line = 0; line < 400; ++line) {
			for (int dot = 0; dot < dots; ++dot) {
				wrong += torn.dots[static_cast<std::size_t>(line * dots + dot)] != expected(c, line, dot);
			}
		}
		EXPECT_EQ(wrong, 0) << "dots of the full raster that differ";
		// The exact size samples each pixel's last dot and scanline; it misses no change.
		const PictureSize e = torn.exact;
		wrong = 0;
		for (int y = 0; y < e.height; ++y) {
			for (int x = 0; x < e.width; ++x) {
				const int line = y * 400 / e.height + 400 / e.height - 1;
				const int dot = x * dots / e.width + dots / e.width - 1;
				wrong += torn.exact_picture[static_cast<std::size_t>(y * e.width + x)] != expected(c, line, dot);
			}
		}
		EXPECT_EQ(wrong, 0) << "pixels of the exact picture that differ";
		for (const std::uint32_t colour : shots[1].dots) {
			ASSERT_EQ(colour, Green) << "the next frame is new throughout";
		}
	}
}

TEST(Beam, FrameTimingShowsTheDacAtVerticalSyncInTheWholeFrame)
{
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const auto shots = run(c.script, DacTiming::Frame);
		ASSERT_EQ(shots.size(), 2u);
		EXPECT_TRUE(shots[0].one_palette);
		EXPECT_EQ(shots[0].exact, (PictureSize{c.script.mode == VideoMode::Text ? 720 : 320, c.script.mode == VideoMode::Text ? 400 : 200}));
		const std::uint32_t want = c.script.write_at < at(VsyncFirstLine, 0) ? Green : Red;
		for (const std::uint32_t colour : shots[0].dots) {
			ASSERT_EQ(colour, want);
		}
	}
}

TEST(Beam, AWriteInVerticalBlankingChangesTheWholeNextFrame)
{
	// After sync, in the blanking before frame 2: frame 1 keeps the old colour throughout.
	const auto beam = run({VideoMode::Graphics, false, at(430, 0)}, DacTiming::Beam);
	ASSERT_EQ(beam.size(), 2u);
	for (const std::uint32_t colour : beam[0].dots) {
		ASSERT_EQ(colour, Red);
	}
	EXPECT_TRUE(beam[1].one_palette) << "made before the frame's first dot";
	for (const std::uint32_t colour : beam[1].dots) {
		ASSERT_EQ(colour, Green);
	}
}

// A write early in frame 1, then a mode set halfway down: the lines above the mode set show
// the old registers and the write, and the screen is black from the mode set's dot on; the
// next frame shows the new mode's registers throughout.
int write_then_mode_set()
{
	pc::bios_video(0x0013);
	wait_until(TicksPerFrame + at(50, 0));
	write_colour(0, 63, 0, 0);
	wait_until(TicksPerFrame + at(200, 300));
	pc::bios_video(0x0013);
	wait_until(frame_start(2) + 1);
	return 0;
}

TEST(Beam, AModeSetBlanksTheRestOfItsFrame)
{
	Machine machine;
	running = &machine;
	Keep keep;
	machine.set_front_end(&keep);
	machine.run(write_then_mode_set);
	running = nullptr;
	ASSERT_EQ(keep.shots.size(), 2u);
	const Shot& set = keep.shots[0];
	EXPECT_FALSE(set.one_palette);
	EXPECT_EQ(set.exact, (PictureSize{320, 400}));
	// The colour register's write reaches its dot after the write index and two levels.
	const BeamPosition red = first_shown(at(50, 0) + 3 * DefaultIoTicks, VideoMode::Graphics);
	int wrong = 0;
	for (int s = 0; s < 400; ++s) {
		for (int d = 0; d < 640; ++d) {
			const bool after_red = s > red.line || (s == red.line && d >= red.dot);
			const bool blank = s > 200 || (s == 200 && d >= 300);
			const std::uint32_t want = !blank && after_red ? Red : 0xFF000000u;
			wrong += set.dots[static_cast<std::size_t>(s * 640 + d)] != want;
		}
	}
	EXPECT_EQ(wrong, 0);
	EXPECT_TRUE(keep.shots[1].one_palette);
	for (const std::uint32_t colour : keep.shots[1].dots) {
		ASSERT_EQ(colour, 0xFF000000u) << "entry 0 of the BIOS colours, black, everywhere";
	}
}

// Row y of the picture shows entry y; an upload of all 256 entries begins at line 100 of
// frame 1, four port writes an entry, and overtakes the beam.
int straddling_upload()
{
	pc::bios_video(0x0013);
	for (int y = 0; y < 200; ++y) {
		fill_video(y * 320, 320, static_cast<std::uint8_t>(y));
	}
	for (int e = 0; e < 256; ++e) {
		write_colour(static_cast<std::uint8_t>(e), 63, 0, 0);
	}
	wait_until(TicksPerFrame + at(100, 0));
	for (int e = 0; e < 256; ++e) {
		write_colour(static_cast<std::uint8_t>(e), 0, 63, 0);
	}
	wait_until(frame_start(2) + 1);
	return 0;
}

TEST(Beam, AnUploadThatOvertakesTheBeamTearsWhereTheyMeet)
{
	Machine machine;
	running = &machine;
	Keep keep;
	machine.set_front_end(&keep);
	machine.run(straddling_upload);
	running = nullptr;
	ASSERT_EQ(keep.shots.size(), 2u);
	const Shot& torn = keep.shots[0];
	// Entry e's blue arrives 4e + 3 writes after the upload begins; dot d of scanline s
	// begins at 4000 s + 5 d ticks.
	const Ticks begin = at(100, 0);
	int wrong = 0;
	for (int s = 0; s < 400; ++s) {
		const Ticks written = begin + (4 * static_cast<Ticks>(s / 2) + 3) * DefaultIoTicks;
		for (int d = 0; d < 640; ++d) {
			const std::uint32_t want = written <= at(s, d) ? Green : Red;
			wrong += torn.dots[static_cast<std::size_t>(s * 640 + d)] != want;
		}
	}
	EXPECT_EQ(wrong, 0);
	// Worked by hand: row 63's entry arrives at 509,650, dot 330 of scanline 127; scanline 126
	// is all old, everything from scanline 128 on is new.
	const auto dot = [&](int s, int d) { return torn.dots[static_cast<std::size_t>(s * 640 + d)]; };
	EXPECT_EQ(dot(126, 639), Red);
	EXPECT_EQ(dot(127, 329), Red);
	EXPECT_EQ(dot(127, 330), Green);
	EXPECT_EQ(dot(128, 0), Green);
	EXPECT_EQ(dot(399, 639), Green);
	EXPECT_EQ(torn.exact, (PictureSize{320, 400}));
	for (const std::uint32_t colour : keep.shots[1].dots) {
		ASSERT_EQ(colour, Green);
	}
}

} // namespace
} // namespace machine
