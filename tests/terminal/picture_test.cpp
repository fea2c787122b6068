#include <gtest/gtest.h>

#include <array>
#include <set>

#include "frontends/terminal/last_screen.h"
#include "frontends/terminal/picture.h"

namespace terminal {
namespace {

using machine::VideoMode;

// The wanted layout lists the terminal size, whether it is too small, the left and top margins,
// and the area's columns and rows.
struct LayoutCase {
	const char* name;
	Size terminal;
	VideoMode mode;
	Layout want;
};

// A cell holds two pixels one above the other, so 25 rows are 50 pixels high and 4:3 asks for 50 *
// 4 / 3 = 66.7, rounded to 67 columns; the left margin is (80 - 67) / 2 = 6. In the tall case the
// width decides: 64 * 3 / 4 = 48 pixels, or 24 rows. Odd leftovers round down, as (161 - 80) / 2 =
// 40 shows.
const LayoutCase layout_cases[] = {
	{"80 x 25: full height, 4:3", {80, 25}, VideoMode::Graphics, {{80, 25}, false, 6, 0, {67, 25}}},
	{"160 x 50", {160, 50}, VideoMode::Graphics, {{160, 50}, false, 13, 0, {133, 50}}},
	{"narrow and tall: full width", {64, 60}, VideoMode::Graphics, {{64, 60}, false, 0, 18, {64, 24}}},
	{"just big enough", {32, 12}, VideoMode::Graphics, {{32, 12}, false, 0, 0, {32, 12}}},
	{"too small for the picture", {30, 40}, VideoMode::Graphics, {{30, 40}, true, 0, 0, {32, 12}}},
	{"text at 80 x 25", {80, 25}, VideoMode::Text, {{80, 25}, false, 0, 0, {80, 25}}},
	{"text centred", {161, 50}, VideoMode::Text, {{161, 50}, false, 40, 12, {80, 25}}},
	{"text in 24 rows: the rows that hold it", {80, 24}, VideoMode::Text, {{80, 24}, false, 0, 0, {80, 24}}},
	{"too narrow for the text", {79, 25}, VideoMode::Text, {{79, 25}, true, 0, 0, {80, 25}}},
};

TEST(Layout, PictureKeepsFourToThreeAndBothAreCentred)
{
	for (const auto& c : layout_cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(make_layout(c.terminal, c.mode), c.want);
	}
}

// A frame with its own pixel and text storage. The frame points into this same object, so a copied
// Fixture would still have its frame reading the first one's arrays.
struct Fixture {
	std::array<std::uint8_t, 320 * 200> pixels{};
	machine::TextCells text{};
	machine::Frame frame;

	explicit Fixture(VideoMode mode)
	{
		frame.mode = mode;
		frame.pixels = pixels.data();
		frame.cells = &text;
		// Indexes 1 to 3 are red, blue and white; the graphics tests write these indexes as
		// pixels.
		frame.colours[1] = {255, 0, 0};
		frame.colours[2] = {0, 0, 255};
		frame.colours[3] = {255, 255, 255};
	}
};

TEST(PictureBuilder, HalfBlocksCarryTheTopAndBottomPixelsAndTheBorderIsBlack)
{
	// Red above the middle, blue below, on a 80 x 25 terminal: 67 x 25 cells, 50 pixel rows.
	Fixture f(VideoMode::Graphics);
	for (int y = 0; y < 200; ++y) {
		for (int x = 0; x < 320; ++x) {
			f.pixels[static_cast<std::size_t>(y * 320 + x)] = y < 100 ? 1 : 2;
		}
	}
	const Layout layout = make_layout({80, 25}, VideoMode::Graphics);
	PictureBuilder builder;
	std::vector<Cell> cells;
	// A graphics frame has no text cursor, hence the empty result.
	EXPECT_EQ(builder.build(f.frame, layout, ColourMode::TrueColour, cells), std::nullopt);
	ASSERT_EQ(cells.size(), 80u * 25u);
	const auto at = [&](int row, int column) { return cells[static_cast<std::size_t>(row * 80 + column)]; };
	// When both halves have one colour the cell is a space showing only its background. Columns 6
	// to 72 are the picture: the left margin of 6 plus 67 columns.
	EXPECT_TRUE(shows(at(0, 6), Cell{U' ', 0, 0xFF0000, true}));
	EXPECT_TRUE(shows(at(24, 72), Cell{U' ', 0, 0x0000FF, true}));
	// Cell row 12 holds pixel rows 24 and 25 of 50, the frame's lines 96-99 and 100-103.
	EXPECT_TRUE(shows(at(12, 40), Cell{UpperHalfBlock, 0xFF0000, 0x0000FF, true}));
	EXPECT_TRUE(shows(at(3, 5), Cell{U' ', 0, 0, false})) << "left of the picture";
	EXPECT_TRUE(shows(at(3, 73), Cell{U' ', 0, 0, false})) << "right of the picture";
	// Checked apart from the look, since the comparison above is about what the cell shows.
	EXPECT_FALSE(at(3, 5).picture) << "the border is drawn as spaces";
}

TEST(PictureBuilder, PixelsKeepTheFramesOwnColoursThroughMaskAndPalette)
{
	// A fine checkerboard of red and white: the picture shows red and white, never a blend;
	// with the pixel mask 01h the white index 3 shows as red.
	Fixture f(VideoMode::Graphics);
	for (int y = 0; y < 200; ++y) {
		for (int x = 0; x < 320; ++x) {
			// Neighbours always differ, so averaging pixels while scaling down would give pinks
			// that are in neither allowed list.
			f.pixels[static_cast<std::size_t>(y * 320 + x)] = (x + y) % 2 == 0 ? 1 : 3;
		}
	}
	struct MaskCase {
		const char* name;
		ColourMode mode;
		std::uint8_t mask;
		// In ascending order, because the colours seen are read back from a std::set.
		std::vector<TermColour> allowed;
	};
	const MaskCase cases[] = {
		{"24-bit", ColourMode::TrueColour, 0xFF, {0xFF0000, 0xFFFFFF}},
		{"256 colours", ColourMode::Palette256, 0xFF, {196, 231}},
		{"masked to 01h", ColourMode::Palette256, 0x01, {196}},
	};
	const Layout layout = make_layout({160, 50}, VideoMode::Graphics);
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// The mask is ANDed with the pixel index: 3 & 01h = 1, which is red, while index 1 stays
		// as it is.
		f.frame.pixel_mask = c.mask;
		PictureBuilder builder;
		std::vector<Cell> cells;
		builder.build(f.frame, layout, c.mode, cells);
		std::set<TermColour> seen;
		for (int row = 0; row < 50; ++row) {
			// Only the picture's columns are read, 13 being the left margin and 133 the width in a
			// 160 x 50 terminal; the black border would add a colour that is not allowed.
			for (int column = 13; column < 13 + 133; ++column) {
				const Cell& cell = cells[static_cast<std::size_t>(row * 160 + column)];
				ASSERT_TRUE(cell.picture);
				seen.insert(cell.background);
				// A space shows nothing of its foreground, so that value must not count as a
				// colour seen.
				if (cell.glyph != U' ') {
					seen.insert(cell.foreground);
				}
			}
		}
		EXPECT_EQ(std::vector<TermColour>(seen.begin(), seen.end()), c.allowed);
	}
}

TEST(PictureBuilder, TextScreensAreTerminalTextWithTheirColoursAndCursor)
{
	Fixture f(VideoMode::Text);
	// Yellow on blue 'A', the double-line corner, and a blinking 'B'.
	f.text[0] = 0x1E41;
	// The high byte is the attribute and the low byte the CP437 character: 07h is light grey on
	// black, C9h the corner.
	f.text[1] = 0x07C9;
	// Attribute 87h is 07h with the top bit set, which makes the character blink.
	f.text[2] = 0x8742;
	f.frame.colours[0x01] = {0, 0, 170};
	// Attribute colour 14, the yellow of 1Eh, is looked up at 3Eh in the colour table, not at 0Eh.
	f.frame.colours[0x3E] = {255, 255, 85};
	f.frame.colours[0x07] = {170, 170, 170};
	f.frame.cursor = {4, 14, 13, 14};
	const Layout layout = make_layout({100, 27}, VideoMode::Text);
	PictureBuilder builder;
	std::vector<Cell> cells;
	f.frame.blink_shown = true;
	const auto cursor = builder.build(f.frame, layout, ColourMode::TrueColour, cells);
	ASSERT_TRUE(cursor);
	// The 80 x 25 text is centred in 100 x 27, so row 1 and column 10 are added to the cursor's
	// own place.
	EXPECT_EQ(*cursor, (Position{1 + 4, 10 + 14}));
	const auto at = [&](int column) { return cells[static_cast<std::size_t>(1 * 100 + 10 + column)]; };
	EXPECT_TRUE(shows(at(0), Cell{U'A', 0xFFFF55, 0x0000AA, false}));
	EXPECT_TRUE(shows(at(1), Cell{U'╔', 0xAAAAAA, 0, false}));
	EXPECT_EQ(at(2).glyph, U'B');
	// In the hidden half of the blink the character gives way to a space.
	f.frame.blink_shown = false;
	builder.build(f.frame, layout, ColourMode::TrueColour, cells);
	EXPECT_EQ(at(2).glyph, U' ');
}

TEST(PictureBuilder, ColoursThatChangeUnderTheBeamShowWhereTheBeamMetThem)
{
	// Index 1 everywhere turns blue halfway down (scanline 200, row 100), and the text
	// screen's background likewise for the cells whose middle the beam reaches after it.
	const machine::DacChange change{200 * machine::TicksPerLine, false, 1, {0, 0, 255}};
	for (const VideoMode mode : {VideoMode::Graphics, VideoMode::Text}) {
		SCOPED_TRACE(mode == VideoMode::Text ? "text" : "graphics");
		Fixture f(mode);
		f.pixels.fill(1);
		// Spaces with attribute 11h, so each text cell is a plain block of colour 1.
		f.text.fill(0x1120);
		f.frame.colours[0x01] = {255, 0, 0};
		f.frame.changes = {&change, 1};
		const Layout layout = make_layout({80, 25}, mode);
		PictureBuilder builder;
		std::vector<Cell> cells;
		builder.build(f.frame, layout, ColourMode::TrueColour, cells);
		const int columns = layout.area.columns;
		for (int row = 0; row < layout.area.rows; ++row) {
			// A picture row shows frame rows sampled near its middle; a text row its middle.
			const bool below = mode == VideoMode::Text ? row * 16 + 8 >= 200 : row >= 13;
			// Picture row 12 has its upper half above frame row 100 and its lower half from there
			// on, so it is red over blue. Text row 12 has its middle at 12 * 16 + 8 = 200, just
			// late enough to be all blue.
			const bool straddles = mode == VideoMode::Graphics && row == 12;
			for (int column = 0; column < columns; ++column) {
				// The cells cover the whole terminal, so the margin is added and the stride is the
				// terminal's width, not the picture's.
				const Cell& cell = cells[static_cast<std::size_t>(row * layout.terminal.columns + layout.left + column)];
				if (straddles) {
					EXPECT_EQ(cell.foreground, 0xFF0000u);
					EXPECT_EQ(cell.background, 0x0000FFu);
					continue;
				}
				EXPECT_EQ(cell.background, below ? 0x0000FFu : 0xFF0000u) << row << "," << column;
			}
		}
	}
}

// In fewer than 25 rows the text screen shows from its top while what it holds fits there,
// else the rows that end at its last line or the cursor; taller text than the terminal is
// refused.
TEST(Layout, FewerRowsShowTheRowsThatHoldTheText)
{
	struct Case {
		const char* name;
		// First and last row in use, both included; a last row of -1 means that nothing is.
		TextExtent extent;
		int rows;
		std::optional<int> first;
	};
	// When the last row does not fit from the top, the window ends on it: with last row 24 and 10
	// rows, 24 - 10 + 1 = 15. Rows 0 to 24 are 25 rows, so no window of 20 holds them.
	const Case cases[] = {
		{"blank screen", {0, -1}, 24, 0},
		{"text in rows 0-6", {0, 6}, 24, 0},
		{"down to row 23 of 24", {0, 23}, 24, 0},
		{"text from row 1 and the cursor on the last", {1, 24}, 24, 1},
		{"text low on the screen", {18, 24}, 10, 15},
		{"seven rows in seven", {3, 9}, 7, 3},
		{"taller than the terminal", {0, 24}, 20, std::nullopt},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(first_text_row(c.extent, c.rows), c.first);
	}
}

TEST(PictureBuilder, TextTallerThanAShortTerminalGetsOneLineSayingSo)
{
	Fixture f(VideoMode::Text);
	for (int row = 0; row < 25; ++row) {
		// One 'A' in each row makes the text reach from row 0 to 24, so no 20 rows can hold it
		// all.
		f.text[static_cast<std::size_t>(row * 80)] = 0x0741;
	}
	const Layout layout = make_layout({80, 20}, VideoMode::Text);
	PictureBuilder builder;
	std::vector<Cell> cells;
	EXPECT_EQ(builder.build(f.frame, layout, ColourMode::TrueColour, cells), std::nullopt);
	std::string row;
	for (int column = 0; column < 80; ++column) {
		// The message is plain ASCII, so narrowing the glyphs to char loses nothing of it. It
		// stands in the middle row, 20 / 2 = 10.
		row += static_cast<char>(cells[static_cast<std::size_t>(10 * 80 + column)].glyph);
	}
	EXPECT_NE(row.find("The text screen needs 80 x 25: this terminal is 80 x 20"), std::string::npos) << row;
}

// What the terminal keeps of the last text screen: its rows down to the last that holds
// text or the cursor, trailing blanks dropped, CP437 as UTF-8.
TEST(LastScreen, RowsDownToTheLastUsedWithoutTrailingBlanks)
{
	machine::TextCells cells{};
	cells.fill(0x0720);
	const auto put = [&](int row, int column, const char* text) {
		for (int i = 0; text[i] != '\0'; ++i) {
			// Without the cast to unsigned char, a signed C9h would widen to a negative number and
			// overwrite the attribute byte.
			cells[static_cast<std::size_t>(row * 80 + column + i)] = static_cast<std::uint16_t>(0x0700 | static_cast<unsigned char>(text[i]));
		}
	};
	put(0, 0, "Happy coding...... ");
	put(2, 3, "\xC9\xCD");
	machine::Cursor cursor;
	// The cursor is below the last text, so row 3 is kept as an empty line.
	cursor.row = 3;
	cursor.column = 0;
	EXPECT_EQ(last_screen_lines(cells, cursor), "Happy coding......\n\n   \u2554\u2550\n\n");
	cells.fill(0x0720);
	// A cursor whose first scanline lies past its last has no lines to draw.
	cursor.first_line = 15;
	cursor.last_line = 14; // a hidden cursor holds no row
	EXPECT_EQ(last_screen_lines(cells, cursor), "");
}

// Too narrow for the text screen: the message says what would show this text (its 80
// columns, the rows that hold it), wrapped to the terminal's width.
TEST(PictureBuilder, TooSmallATerminalIsToldWhatWouldShowTheText)
{
	Fixture f(VideoMode::Text);
	const auto rows_of = [](const std::vector<Cell>& cells, Size size) {
		std::vector<std::string> rows;
		for (int row = 0; row < size.rows; ++row) {
			std::string text;
			for (int column = 0; column < size.columns; ++column) {
				text += static_cast<char>(cells[static_cast<std::size_t>(row * size.columns + column)].glyph);
			}
			const std::size_t first = text.find_first_not_of(' ');
			if (first != std::string::npos) {
				rows.push_back(text.substr(first, text.find_last_not_of(' ') - first + 1));
			}
		}
		return rows;
	};
	const TextExtent extent = text_extent(*f.frame.cells, f.frame.cursor);
	const std::string needs = "80 x " + std::to_string(extent.last - extent.first + 1);
	PictureBuilder builder;
	std::vector<Cell> cells;
	EXPECT_EQ(builder.build(f.frame, make_layout({60, 20}, VideoMode::Text), ColourMode::TrueColour, cells), std::nullopt);
	EXPECT_EQ(rows_of(cells, {60, 20}), std::vector<std::string>{"The text screen needs " + needs + ": this terminal is 60 x 20"});
	builder.build(f.frame, make_layout({40, 12}, VideoMode::Text), ColourMode::TrueColour, cells);
	EXPECT_EQ(rows_of(cells, {40, 12}),
		(std::vector<std::string>{"The text screen needs " + needs + ": this", "terminal is 40 x 12"}));
	// With 80 columns the text shows in as few rows as hold it.
	EXPECT_FALSE(make_layout({80, 24}, VideoMode::Text).too_small);
}

} // namespace
} // namespace terminal
