/*
 * Exercises the video BIOS mode set and teletype output, mostly by calling them on a bare Vga and
 * reading back its memory, colours and cursor. Tests first dirty the state that a mode set must
 * clear or keep, so an untouched default cannot pass for a result. One test goes through a running
 * Machine instead, to see what observers are told.
 */
#include <gtest/gtest.h>

#include <string>

#include "machine/bios/video.h"
#include "machine/machine.h"
#include "platform/pc.h"

namespace machine {
namespace {

// Takes the low byte of a row's cells, which holds the character, and drops the attribute in the
// high byte. Trailing spaces are trimmed, so a cleared row compares equal to an empty string.
std::string row_text(const Vga& vga, int row)
{
	std::string text;
	for (int column = 0; column < TextColumns; ++column) {
		text += static_cast<char>(vga.text[static_cast<std::size_t>(row * TextColumns + column)] & 0xFF);
	}
	while (!text.empty() && text.back() == ' ') {
		text.pop_back();
	}
	return text;
}

TEST(VideoBios, GraphicsModeClearsMemoryAndLoadsTheDefaultColours)
{
	Vga vga;
	vga.graphics()[100] = 7;
	vga.graphics()[65535] = 7;
	vga.dac.set_entry(250, {1, 2, 3});
	ASSERT_TRUE(set_mode(vga, 0x0013));
	EXPECT_EQ(vga.mode, VideoMode::Graphics);
	EXPECT_EQ(vga.graphics()[100], 0);
	EXPECT_EQ(vga.graphics()[65535], 0);
	EXPECT_EQ(vga.dac.pixel_mask(), 0xFF);
	struct Want {
		int index;
		Rgb rgb;
	};
	// A sample of the VGA BIOS's 256-colour set: CGA colours, greys, and each hue ring.
	const Want wants[] = {
		{0, {0, 0, 0}}, {1, {0, 0, 42}}, {6, {42, 21, 0}}, {7, {42, 42, 42}}, {8, {21, 21, 21}},
		{15, {63, 63, 63}}, {16, {0, 0, 0}}, {23, {24, 24, 24}}, {31, {63, 63, 63}},
		{32, {0, 0, 63}}, {33, {16, 0, 63}}, {34, {31, 0, 63}}, {35, {47, 0, 63}}, {36, {63, 0, 63}},
		{40, {63, 0, 0}}, {44, {63, 63, 0}}, {45, {47, 63, 0}}, {48, {0, 63, 0}}, {52, {0, 63, 63}},
		{55, {0, 16, 63}}, {56, {31, 31, 63}}, {57, {39, 31, 63}}, {80, {45, 45, 63}},
		{81, {49, 45, 63}}, {83, {58, 45, 63}}, {104, {0, 0, 28}}, {105, {7, 0, 28}},
		{128, {14, 14, 28}}, {129, {17, 14, 28}}, {131, {24, 14, 28}}, {152, {20, 20, 28}},
		{176, {0, 0, 16}}, {200, {8, 8, 16}}, {224, {11, 11, 16}}, {225, {12, 11, 16}},
		{227, {15, 11, 16}}, {247, {11, 12, 16}}, {248, {0, 0, 0}}, {250, {0, 0, 0}}, {255, {0, 0, 0}},
	};
	// The hue rings start at 32 and are 24 entries apart (32, 56, 80, 104 and so on to 224), so
	// the ninth ends at 247 and the entries from 248 are black. Levels run from 0 to 63, the DAC's
	// six bits.
	for (const auto& want : wants) {
		SCOPED_TRACE(want.index);
		EXPECT_EQ(vga.dac.entry(want.index), want.rgb);
	}
}

TEST(VideoBios, TextModeClearsTheScreenLoadsTheEgaColoursAndHomesTheCursor)
{
	Vga vga;
	vga.text[0] = 0x1F41;
	vga.cursor.row = 5;
	ASSERT_TRUE(set_mode(vga, 0x0003));
	EXPECT_EQ(vga.mode, VideoMode::Text);
	for (auto cell : vga.text) {
		ASSERT_EQ(cell, 0x0720);
	}
	EXPECT_EQ(vga.cursor.row, 0);
	EXPECT_EQ(vga.cursor.column, 0);
	EXPECT_EQ(vga.dac.entry(7), (Rgb{42, 42, 42}));
	// The first 64 entries follow the EGA's colour bits: the low three add 42 to blue, green and
	// red, the next three add 21. Entry 20 is 16 + 4, so red gets 42 and green 21; 0x38 sets just
	// the three weak bits, giving 21 throughout.
	EXPECT_EQ(vga.dac.entry(20), (Rgb{42, 21, 0})) << "brown, as text colour 6 shows it";
	EXPECT_EQ(vga.dac.entry(0x38), (Rgb{21, 21, 21}));
	EXPECT_EQ(vga.dac.entry(0x3F), (Rgb{63, 63, 63}));
	EXPECT_EQ(vga.dac.entry(64), (Rgb{0, 0, 0}));
}

TEST(VideoBios, BitSevenKeepsVideoMemory)
{
	Vga vga;
	set_mode(vga, 0x0013);
	vga.graphics()[1234] = 99;
	// 0x93 is mode 0x13 with bit 7 set.
	ASSERT_TRUE(set_mode(vga, 0x0093));
	EXPECT_EQ(vga.graphics()[1234], 99);
}

TEST(VideoBios, OtherModesAndFunctionsChangeNothing)
{
	// The first two are modes that are refused. The others have a nonzero high byte and so are
	// other functions; 0x0113 would look like the graphics mode if the low byte alone were tested.
	for (std::uint16_t ax : std::vector<std::uint16_t>{0x0012, 0x0004, 0x0113, 0x0E41, 0x1003}) {
		SCOPED_TRACE(ax);
		Vga vga;
		vga.text[0] = 0x0741;
		EXPECT_FALSE(set_mode(vga, ax));
		EXPECT_EQ(vga.mode, VideoMode::Text);
		EXPECT_EQ(vga.text[0], 0x0741);
	}
}

TEST(VideoBios, ModeSetsAreTracedAndUnknownModesNotedAsIgnored)
{
	struct Modes : Observer {
		std::vector<std::pair<std::uint16_t, bool>> seen;
		void mode_set(const Machine&, std::uint16_t ax, bool done) override { seen.emplace_back(ax, done); }
	} modes;
	Machine machine;
	machine.add_observer(&modes);
	machine.run([] {
		pc::bios_video(0x0013);
		pc::bios_video(0x0012);
		return 0;
	});
	ASSERT_EQ(modes.seen.size(), 2u);
	EXPECT_EQ(modes.seen[0], std::make_pair(std::uint16_t{0x13}, true));
	EXPECT_EQ(modes.seen[1], std::make_pair(std::uint16_t{0x12}, false));
	// The refused second call must leave the mode set by the first.
	EXPECT_EQ(machine.vga().mode, VideoMode::Graphics);
}

TEST(VideoBios, TeletypeWrapsAtColumnEightyAndScrollsAtRowTwentyFive)
{
	Vga vga;
	set_mode(vga, 0x0003);
	// Writes A to Y, one letter a row. The line feed after Y comes on row 24 and scrolls once, so
	// B moves to the top, Y to row 23, and the last row is blank.
	for (int row = 0; row < TextRows; ++row) {
		teletype(vga, static_cast<std::uint8_t>('A' + row));
		teletype(vga, '\r');
		teletype(vga, '\n');
	}
	// 25 line feeds from the top row scroll the first line away.
	EXPECT_EQ(row_text(vga, 0), "B");
	EXPECT_EQ(row_text(vga, 23), "Y");
	EXPECT_EQ(row_text(vga, 24), "");
	EXPECT_EQ(vga.cursor.row, 24);

	set_mode(vga, 0x0003);
	// Eighty characters fill row 0 and the 81st lands at the start of row 1, leaving the cursor at
	// column 1. The first backspace below then reaches column 0 and the second has no further
	// effect.
	for (int i = 0; i < 81; ++i) {
		teletype(vga, 'x');
	}
	EXPECT_EQ(row_text(vga, 0), std::string(80, 'x'));
	EXPECT_EQ(row_text(vga, 1), "x");
	EXPECT_EQ(vga.cursor.row, 1);
	EXPECT_EQ(vga.cursor.column, 1);
	teletype(vga, '\b');
	teletype(vga, '\b');
	EXPECT_EQ(vga.cursor.column, 0) << "backspace stops at the margin";
}

} // namespace
} // namespace machine
