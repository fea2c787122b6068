/*
 * Checks the bytes sent to the terminal by playing them into a ScreenModel and comparing what it
 * shows with the cells that were asked for. Each test resets the encoder to a size and colour mode
 * before the first encode; after that the encoder works from what it sent before, so encoder and
 * model must see the same frames in the same order. Byte counts and exact strings are checked too,
 * as a correct screen alone would not show wasted output.
 */
#include <gtest/gtest.h>

#include <random>

#include "frontends/terminal/screen_encoder.h"
#include "screen_model.h"

namespace terminal {
namespace {

constexpr int Columns = 40;
constexpr int Rows = 12;

// Gives a different colour for each small k: palette entries from 16 up, or multiples of 10305Ah
// cut to 24 bits, so k = 1 is 2060B4h.
TermColour colour_number(int k, ColourMode mode)
{
	return mode == ColourMode::Palette256 ? static_cast<TermColour>(16 + k)
										  : static_cast<TermColour>(0x10305A * (k + 1) & 0xFFFFFF);
}

// Equal halves become a space with only a background, the same form PictureBuilder gives them;
// otherwise the top is the foreground and the bottom the background.
Cell picture_cell(TermColour top, TermColour bottom)
{
	return top == bottom ? Cell{U' ', 0, top, true} : Cell{UpperHalfBlock, top, bottom, true};
}

// Changes about a fifth of the cells, to picture cells or text, from a few colours so that
// neighbours often share them.
void scramble(std::vector<Cell>& cells, std::mt19937& random, ColourMode mode)
{
	std::uniform_int_distribution<int> colour(0, 3);
	std::uniform_int_distribution<int> pick(0, 9);
	for (Cell& cell : cells) {
		// Of ten equally likely values, 0 makes text, 1 a picture cell, and the other eight leave
		// the cell as it was.
		const int p = pick(random);
		if (p < 1) {
			cell = Cell{static_cast<char32_t>('a' + colour(random)), colour_number(colour(random), mode),
				colour_number(colour(random), mode), false};
		} else if (p < 2) {
			cell = picture_cell(colour_number(colour(random), mode), colour_number(colour(random), mode));
		}
	}
}

struct EncoderCase {
	const char* name;
	ColourMode mode;
	// The first option is save_bytes, the second turns on synchronized output.
	EncoderOptions options;
};

const EncoderCase encoder_cases[] = {
	{"24-bit", ColourMode::TrueColour, {true, false}},
	{"256 colours", ColourMode::Palette256, {true, false}},
	{"24-bit, synchronized", ColourMode::TrueColour, {true, true}},
	{"every cell every frame", ColourMode::TrueColour, {false, false}},
};

TEST(ScreenEncoder, TheScreenShowsEveryFrameAsMeantWithNoColourSetTwice)
{
	for (const auto& c : encoder_cases) {
		SCOPED_TRACE(c.name);
		ScreenEncoder encoder(c.options);
		encoder.reset(Columns, Rows, c.mode);
		ScreenModel screen(Columns, Rows);
		// A fixed seed, so a failing frame comes up again on the next run.
		std::mt19937 random(7);
		std::vector<Cell> cells(Columns * Rows, picture_cell(colour_number(0, c.mode), colour_number(0, c.mode)));
		for (int frame = 0; frame < 40; ++frame) {
			SCOPED_TRACE(frame);
			scramble(cells, random, c.mode);
			// Every third frame shows the cursor at a place that moves about: frame 9 puts it at
			// row 9, column 63 % 40 = 23. The frames between must hide it.
			const std::optional<Position> cursor =
				frame % 3 == 0 ? std::optional<Position>{{frame % Rows, (frame * 7) % Columns}} : std::nullopt;
			std::string out;
			encoder.encode(cells, cursor, out);
			screen.feed(out);
			ASSERT_TRUE(screen.looks_like(cells));
			EXPECT_EQ(screen.cursor_visible(), cursor.has_value());
			if (cursor) {
				EXPECT_EQ(screen.cursor_row(), cursor->row);
				EXPECT_EQ(screen.cursor_column(), cursor->column);
			}
			// A frame that opens synchronized output must also close it.
			EXPECT_FALSE(screen.synchronized());
			// Without save_bytes the cells are sent again each time, so neither the colour count
			// nor the empty repeat can hold.
			if (c.options.save_bytes) {
				EXPECT_EQ(screen.redundant_colour_codes(), 0);
				std::string again;
				encoder.encode(cells, cursor, again);
				EXPECT_EQ(again, "") << "an unchanged screen sends nothing";
			}
		}
	}
}

TEST(ScreenEncoder, SendsOnlyTheCellsThatChanged)
{
	for (const ColourMode mode : {ColourMode::TrueColour, ColourMode::Palette256}) {
		SCOPED_TRACE(colour_mode_name(mode));
		ScreenEncoder encoder;
		encoder.reset(Columns, Rows, mode);
		ScreenModel screen(Columns, Rows);
		const TermColour a = colour_number(1, mode);
		const TermColour b = colour_number(2, mode);
		std::vector<Cell> cells(Columns * Rows, picture_cell(a, a));
		std::string out;
		encoder.encode(cells, std::nullopt, out);
		screen.feed(out);
		// The limit is 40 + 480 + 96 = 616 bytes, room for one byte a cell and a cursor move for
		// each row, but not for a colour code in each cell.
		EXPECT_LT(out.size(), 40u + Columns * Rows + 8u * Rows) << "a screen of one colour is spaces after one colour code";

		// One cell changes: a cursor move, its colours and one glyph.
		cells[5 * Columns + 17] = picture_cell(b, a);
		out.clear();
		encoder.encode(cells, std::nullopt, out);
		screen.feed(out);
		EXPECT_TRUE(screen.looks_like(cells));
		// Room for the move, the colours and the three UTF-8 bytes of a half block. In 24-bit mode
		// colour b is 30910Eh, and setting it as foreground takes 17 bytes.
		EXPECT_LE(out.size(), 8u + 20u + 3u) << out;

		// Going back to the colours in effect needs no colour code: the mirrored half block.
		cells[5 * Columns + 18] = picture_cell(a, b);
		out.clear();
		encoder.encode(cells, std::nullopt, out);
		screen.feed(out);
		EXPECT_TRUE(screen.looks_like(cells));
		// With b as foreground and a as background, a lower half block shows a over b. The cells
		// hold only spaces and half blocks, so an 'm' could come only from a colour code.
		EXPECT_EQ(out.find('m'), std::string::npos) << out;
	}
}

TEST(ScreenEncoder, TextReplacingPictureIsSentAsItsOwnCharacters)
{
	ScreenEncoder encoder;
	encoder.reset(4, 1, ColourMode::TrueColour);
	ScreenModel screen(4, 1);
	const TermColour a = 0xFF0000;
	const TermColour b = 0x0000FF;
	// The second cell is drawn as a full block in the foreground left by the first.
	std::vector<Cell> picture = {picture_cell(a, b), picture_cell(a, a), picture_cell(b, b), picture_cell(b, b)};
	std::string out;
	encoder.encode(picture, std::nullopt, out);
	screen.feed(out);
	ASSERT_TRUE(screen.looks_like(picture));

	// Spaces of the same colours look the same, but text is meant to be text.
	const std::vector<Cell> text = {{U'H', a, b, false}, {U' ', 0, a, false}, {U' ', 0, b, false}, {U' ', 0, b, false}};
	out.clear();
	encoder.encode(text, Position{0, 1}, out);
	screen.feed(out);
	EXPECT_TRUE(screen.looks_like(text));
	// The glyphs are read directly, because a full block in the right colour would look just like
	// the space.
	for (int column = 1; column < 4; ++column) {
		EXPECT_EQ(screen.at(0, column).glyph, U' ');
	}
}

TEST(ScreenEncoder, SynchronizedOutputWrapsEachFrameThatSendsAnything)
{
	ScreenEncoder encoder(EncoderOptions{true, true});
	encoder.reset(8, 2, ColourMode::Palette256);
	std::vector<Cell> cells(16, picture_cell(20, 30));
	std::string out;
	encoder.encode(cells, std::nullopt, out);
	// Found at position 0, so nothing of the frame comes before the opening sequence.
	EXPECT_EQ(out.rfind("\x1b[?2026h", 0), 0u);
	EXPECT_TRUE(out.ends_with("\x1b[?2026l"));
	out.clear();
	// An unchanged frame must not send even an empty opening and closing pair.
	encoder.encode(cells, std::nullopt, out);
	EXPECT_EQ(out, "");
}

TEST(ScreenEncoder, TheCursorIsShownWhereAskedAndHiddenOtherwise)
{
	ScreenEncoder encoder;
	encoder.reset(80, 25, ColourMode::TrueColour);
	ScreenModel screen(80, 25);
	const std::vector<Cell> cells(80 * 25, Cell{U' ', 0, 0, false});
	std::string out;
	encoder.encode(cells, Position{4, 14}, out);
	screen.feed(out);
	EXPECT_TRUE(screen.cursor_visible());
	EXPECT_EQ(screen.cursor_row(), 4);
	EXPECT_EQ(screen.cursor_column(), 14);

	out.clear();
	encoder.encode(cells, Position{4, 14}, out);
	EXPECT_EQ(out, "");
	// The string is still empty from the check above, so what follows is the hide sequence alone,
	// with no cell sent again.
	encoder.encode(cells, std::nullopt, out);
	EXPECT_EQ(out, "\x1b[?25l");
}

} // namespace
} // namespace terminal
