/*
 * Checks how the video state becomes a picture: compose_frame takes a Frame from a Vga for a given
 * frame number, and render_picture or render_indices turns it into colours or DAC indices. Most
 * tests fill a Vga by hand after set_mode and need no machine; the frame number alone decides the
 * blink phase, so they can ask for any moment directly. The last test runs a program on a Machine
 * to catch a palette upload in progress at vertical sync.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "machine/bios/video.h"
#include "machine/machine.h"
#include "machine/vga/font.h"
#include "machine/vga/frame.h"
#include "platform/pc.h"

namespace machine {
namespace {

TEST(Frame, SixBitLevelsExpandToEightBitsRounded)
{
	for (int v = 0; v < 64; ++v) {
		// Adding 0.5 before the cut rounds to nearest: level 32 gives 129.52, so 130, and level 63
		// gives 255.
		const int want = static_cast<int>(v * 255.0 / 63.0 + 0.5);
		EXPECT_EQ(expand_level(static_cast<std::uint8_t>(v)), want) << v;
	}
}

TEST(Frame, GraphicsFramesShowMemoryThroughTheDacAndPixelMask)
{
	Vga vga;
	set_mode(vga, 0x0013);
	vga.graphics()[0] = 0x21;
	vga.dac.set_entry(0x21, {63, 0, 0});
	vga.dac.set_entry(0x01, {0, 63, 0});
	Frame frame = compose_frame(vga, 0, 0);
	std::vector<std::uint32_t> rgb(320 * 200);
	render_picture(frame, 320, 200, rgb.data());
	EXPECT_EQ(rgb[0], 0xFFFF0000u);
	std::optional<DacTransfer> unused;
	vga.dac.write(0x3C6, 0x0F, unused);
	// The frame is composed again after the mask write, since the picture comes from the Frame
	// rather than from the Vga.
	frame = compose_frame(vga, 1, 0);
	render_picture(frame, 320, 200, rgb.data());
	EXPECT_EQ(rgb[0], 0xFF00FF00u) << "index 21h through mask 0Fh is 01h";
}

// The text cell at (row, column) as 9 x 16 booleans: foreground or not.
std::vector<bool> cell_pixels(const Frame& frame, int row, int column)
{
	std::vector<std::uint8_t> indices(static_cast<std::size_t>(frame.width() * frame.height()));
	render_indices(frame, indices.data());
	std::vector<bool> cell;
	for (int y = 0; y < 16; ++y) {
		for (int x = 0; x < 9; ++x) {
			// Index 7 is the foreground of attribute 07h, so the helper works just for cells with
			// that foreground colour.
			cell.push_back(indices[static_cast<std::size_t>((row * 16 + y) * 720 + column * 9 + x)] == 7);
		}
	}
	return cell;
}

TEST(Frame, TextCellsAreNineByEightWithTheFontAndTheBlinkingCursor)
{
	Vga vga;
	set_mode(vga, 0x0003);
	vga.text[0] = 0x0741;           // 'A'
	vga.text[1] = 0x07C4;           // a horizontal line graphic: its ninth column continues
	// Row 0, column 2, scanlines 13 to 14: a blank cell, so what is lit there is the cursor alone.
	vga.cursor = {0, 2, 13, 14};
	const Frame on = compose_frame(vga, 0, 0);
	EXPECT_EQ(on.width(), 720);
	EXPECT_EQ(on.height(), 400);
	const auto a = cell_pixels(on, 0, 0);
	for (int y = 0; y < 16; ++y) {
		for (int x = 0; x < 8; ++x) {
			// Bit 7 of a font row is the leftmost dot, hence the shift by 7 - x.
			EXPECT_EQ(a[static_cast<std::size_t>(y * 9 + x)], ((vga_font_8x16['A'][y] >> (7 - x)) & 1) != 0);
		}
		EXPECT_FALSE(a[static_cast<std::size_t>(y * 9 + 8)]) << "letters keep the ninth column blank";
	}
	const auto line = cell_pixels(on, 0, 1);
	for (int y = 0; y < 16; ++y) {
		// The ninth dot repeats the eighth, bit 0 of the font row, so that line graphics join
		// across cells.
		EXPECT_EQ(line[static_cast<std::size_t>(y * 9 + 8)], (vga_font_8x16[0xC4][y] & 1) != 0);
	}
	const auto cursor = cell_pixels(on, 0, 2);
	for (int y = 0; y < 16; ++y) {
		for (int x = 0; x < 9; ++x) {
			EXPECT_EQ(cursor[static_cast<std::size_t>(y * 9 + x)], y == 13 || y == 14);
		}
	}
	// 16 frames on, 16 off.
	for (std::uint64_t n : {15u, 16u, 31u, 32u}) {
		EXPECT_EQ(compose_frame(vga, n, 0).cursor_shown, n < 16 || n >= 32) << n;
	}
	const auto off = cell_pixels(compose_frame(vga, 16, 0), 0, 2);
	EXPECT_EQ(std::count(off.begin(), off.end(), true), 0);
}

// A character with attribute bit 7 blinks: shown for 32 frames, then only its background for
// 32; the same character without the bit stays.
TEST(Frame, BlinkingCharactersShowFor32FramesAndHideFor32)
{
	Vga vga;
	set_mode(vga, 0x0003);
	vga.text[0] = 0x8741; // 'A', blinking
	vga.text[1] = 0x0741; // 'A'
	// Parked in the bottom right corner, where its dots cannot add to the counts of the two cells
	// measured.
	vga.cursor = {24, 79, 13, 14};
	const auto lit = [&](std::uint64_t n, int column) {
		const auto pixels = cell_pixels(compose_frame(vga, n, 0), 0, column);
		return std::count(pixels.begin(), pixels.end(), true);
	};
	const auto letter = lit(0, 1);
	// With a blank letter, shown and hidden would both count 0 and the checks below would prove
	// nothing.
	ASSERT_GT(letter, 0);
	// Frames whose n / 32 is even show the character: 95 / 32 is 2, shown, while 96 / 32 is 3,
	// hidden.
	for (std::uint64_t n : {0u, 16u, 31u, 64u, 95u}) {
		EXPECT_EQ(lit(n, 0), letter) << "frame " << n << ": shown";
	}
	for (std::uint64_t n : {32u, 48u, 63u, 96u}) {
		EXPECT_EQ(lit(n, 0), 0) << "frame " << n << ": hidden";
		EXPECT_EQ(lit(n, 1), letter) << "frame " << n << ": no blink bit, shown";
	}
}

// In frame timing, an upload that straddles the start of vertical sync shows half old, half
// new colours in the whole frame.
TEST(Frame, AnUploadInFlightAtVerticalSyncShowsHalfOldHalfNew)
{
	struct Keep : FrontEnd {
		std::vector<Frame> frames;
		void frame(Machine&, const Frame& f) override { frames.push_back(f); }
	} keep;
	Machine machine(Config{DefaultIoTicks, DacTiming::Frame});
	machine.set_front_end(&keep);
	// A local static needs no capture, so the lambda stays convertible to a plain function.
	static Machine* running;
	running = &machine;
	machine.run([] {
		pc::bios_video(0x0013);
		// Start 512 port writes (128 entries) before the first sync.
		running->advance(FirstFrameAt - running->now() - 512 * DefaultIoTicks);
		// Four writes an entry: the blue of entry 127 is write 512, the last before the sync, and
		// entry 128 follows after it.
		for (int e = 0; e < 256; ++e) {
			pc::port_out(0x3C8, static_cast<std::uint8_t>(e));
			pc::port_out(0x3C9, 63);
			pc::port_out(0x3C9, 63);
			pc::port_out(0x3C9, 63);
		}
		return 0;
	});
	ASSERT_FALSE(keep.frames.empty());
	const Frame& torn = keep.frames[0];
	EXPECT_EQ(torn.colours[0], (Rgb{255, 255, 255}));
	EXPECT_EQ(torn.colours[127], (Rgb{255, 255, 255}));
	const Rgb bios = default_graphics_colour(128);
	// The BIOS colour has six-bit levels and the frame's colours eight-bit ones, so it is expanded
	// before they are compared.
	EXPECT_EQ(torn.colours[128], (Rgb{expand_level(bios.red), expand_level(bios.green), expand_level(bios.blue)}))
		<< "not yet written: still the BIOS colour";
}

} // namespace
} // namespace machine
