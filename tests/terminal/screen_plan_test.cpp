#include <gtest/gtest.h>

#include <array>
#include <string>

#include "frontends/terminal/inspector_grid.h"
#include "frontends/terminal/picture.h"
#include "frontends/terminal/screen_plan.h"
#include "frontends/terminal/status_line.h"

namespace terminal {
namespace {

using machine::VideoMode;

// The frame holds pointers into this same object's pixels and text, so a Fixture has to stay where
// it was built and outlive the frame's use; a copy's frame would still point into the original.
struct Fixture {
	std::array<std::uint8_t, 320 * 200> pixels{};
	machine::TextCells text{};
	machine::Frame frame;

	// A text screen holds text on rows 0 to text_rows - 1, the cursor at the end of the last.
	Fixture(VideoMode mode, int text_rows = 5)
	{
		frame.mode = mode;
		frame.pixels = pixels.data();
		frame.cells = &text;
		// Blank every cell first, a space (20h) with attribute 07h, so that the H put at the start
		// of a row is the one thing that marks it as used.
		text.fill(0x0720);
		for (int row = 0; row < text_rows; ++row) {
			text[static_cast<std::size_t>(row * 80)] = 0x0748;
		}
		// With text_rows 0, as the graphics cases pass, no row gets an H and the cursor's row is
		// -1.
		frame.cursor = {text_rows - 1, 14, 13, 14};
	}
};

// One row of the screen as plain characters. Trailing spaces are dropped, so a blank row reads as
// "", and a glyph outside ASCII becomes '#', which keeps one character per column.
std::string row_text(const std::vector<Cell>& cells, Size terminal, int row)
{
	std::string text;
	for (int column = 0; column < terminal.columns; ++column) {
		const char32_t glyph = cells[static_cast<std::size_t>(row * terminal.columns + column)].glyph;
		text.push_back(glyph < 0x80 ? static_cast<char>(glyph) : '#');
	}
	while (!text.empty() && text.back() == ' ') {
		text.pop_back();
	}
	return text;
}

// One terminal size and screen with the plan it must give. The expected numbers follow from a grid
// 33 columns by 17 rows: text beside it needs 80 + 1 + 33 = 114 columns, so 113 are too few, and
// text above it in 24 rows may use 7 rows, since 8 + 17 = 25.
struct PlanCase {
	const char* name;
	Size terminal;
	VideoMode mode;
	int text_rows;
	bool inspector;
	// Want: the picture's place and size, the grid's corner, the status row, the summary.
	Position picture_at;
	Size picture;
	// Empty when the grid fits neither beside nor below the picture, or when no inspector was
	// asked for.
	std::optional<Position> grid;
	std::optional<int> status_row;
	// True when the inspector was asked for but its grid found no room. It can be true with no
	// status row, as in the last case, where the text uses all 25 rows.
	bool summary;
};

const PlanCase plan_cases[] = {
	// No inspector: the status line only on a row nothing uses.
	{"graphics filling 80 x 24: no spare row", {80, 24}, VideoMode::Graphics, 0, false, {0, 8}, {64, 24}, {}, {}, false},
	{"graphics in a tall terminal: the bottom row", {80, 40}, VideoMode::Graphics, 0, false, {5, 0}, {80, 30}, {}, 39,
		false},
	{"text at 80 x 24: the row below the text", {80, 24}, VideoMode::Text, 5, false, {0, 0}, {80, 24}, {}, 23, false},
	{"text whose last row is used: none", {80, 25}, VideoMode::Text, 25, false, {0, 0}, {80, 25}, {}, {}, false},
	{"a one-row terminal: none", {80, 1}, VideoMode::Graphics, 0, false, {0, 0}, {32, 12}, {}, {}, false},
	// The inspector: beside, below, whichever leaves the larger picture; else the summary.
	{"graphics 66 x 17: the grid beside, within the rows", {66, 17}, VideoMode::Graphics, 0, true, {2, 0}, {32, 12},
		Position{0, 33}, {}, false},
	{"graphics 80 x 24: beside", {80, 24}, VideoMode::Graphics, 0, true, {3, 0}, {45, 17}, Position{3, 46}, 23, false},
	{"graphics 80 x 50: below, centred under the picture", {80, 50}, VideoMode::Graphics, 0, true, {1, 0}, {80, 30},
		Position{31, 23}, 49, false},
	{"graphics 65 x 28: no room, the summary takes a row", {65, 28}, VideoMode::Graphics, 0, true, {2, 0}, {64, 24},
		{}, 27, true},
	{"graphics filling 60 x 20: the summary takes the bottom row", {60, 20}, VideoMode::Graphics, 0, true, {0, 4},
		{51, 19}, {}, 19, true},
	{"text 114 x 25: beside", {114, 25}, VideoMode::Text, 7, true, {0, 0}, {80, 25}, Position{0, 81}, 24, false},
	{"text 80 x 24 of 7 rows: below", {80, 24}, VideoMode::Text, 7, true, {0, 0}, {80, 7}, Position{7, 23}, {}, false},
	{"text 80 x 24 of 8 rows: the summary", {80, 24}, VideoMode::Text, 8, true, {0, 0}, {80, 24}, {}, 23, true},
	{"text of 25 rows: no row to take from it for the summary", {113, 25}, VideoMode::Text, 25, true, {0, 16},
		{80, 25}, {}, {}, true},
};

TEST(ScreenPlan, GridBesideOrBelowWhereThePictureStaysWholeElseTheSummaryAndTheStatusRowOnlyWhereSpare)
{
	for (const auto& c : plan_cases) {
		SCOPED_TRACE(c.name);
		const Fixture f(c.mode, c.text_rows);
		const ScreenPlan plan = plan_screen(c.terminal, f.frame, c.inspector);
		EXPECT_EQ(plan.picture.terminal, c.terminal);
		// A picture marked too small has no place worth comparing, so its corner is skipped; its
		// area is still checked, as with the one-row terminal, which expects 32 x 12.
		if (!plan.picture.too_small) {
			EXPECT_EQ((Position{plan.picture.top, plan.picture.left}), c.picture_at);
		}
		EXPECT_EQ(plan.picture.area, c.picture);
		EXPECT_EQ(plan.grid, c.grid);
		EXPECT_EQ(plan.status_row, c.status_row);
		EXPECT_EQ(plan.summary, c.summary);
		if (plan.grid) {
			// The grid is inside the terminal and clear of the picture.
			EXPECT_LE(plan.grid->column + GridSize.columns, c.terminal.columns);
			EXPECT_LE(plan.grid->row + GridSize.rows, c.terminal.rows);
			// Clear of the picture means starting past its last column or its last row. At 80 x 24
			// the picture covers columns 0 to 44 and the grid starts at 46, which leaves one
			// column between them.
			const bool right = plan.grid->column > plan.picture.left + plan.picture.area.columns - 1;
			const bool under = plan.grid->row > plan.picture.top + plan.picture.area.rows - 1;
			EXPECT_TRUE(right || under);
		}
	}
}

TEST(ScreenPlan, TheTextKeepsItsRowsWithTheGridBelowIt)
{
	// The show's closing text, 7 rows with the cursor on the last, in 80 x 24 with the grid:
	// the text's rows from the top, the grid's labels right under them.
	Fixture f(VideoMode::Text, 7);
	const Size terminal{80, 24};
	const ScreenPlan plan = plan_screen(terminal, f.frame, true);
	// The grid's place is dereferenced below, so a plan without one must end the test here.
	ASSERT_TRUE(plan.grid);
	PictureBuilder builder;
	std::vector<Cell> cells;
	// The picture goes first: cells is still empty here, and draw_grid then adds the grid to the
	// screen that build leaves.
	const auto cursor = builder.build(f.frame, plan.picture, ColourMode::TrueColour, cells);
	draw_grid(frontends::Inspection{}, ColourMode::TrueColour, *plan.grid, terminal, cells);
	for (int row = 0; row < 7; ++row) {
		EXPECT_EQ(row_text(cells, terminal, row), "H");
	}
	EXPECT_EQ(cursor, (Position{6, 14}));
	// The grid's corner is column 23 and its first column holds the row labels, so the column
	// labels start at 24.
	EXPECT_EQ(row_text(cells, terminal, 7), std::string(24, ' ') + "0 1 2 3 4 5 6 7 8 9 A B C D E F");
	EXPECT_EQ(row_text(cells, terminal, 8), std::string(23, ' ') + "0");
	// Label F is on row 7 + 16 = 23, the terminal's last: 7 rows of text and 17 of grid fill it
	// exactly. The registers are all black, so their cells are spaces and row_text trims them.
	EXPECT_EQ(row_text(cells, terminal, 23), std::string(23, ' ') + "F");
}

TEST(InspectorGrid, EachRegisterInItsFrameColoursTopOverBottomAndWrittenOnesMarked)
{
	frontends::Inspection inspection;
	for (int i = 0; i < 256; ++i) {
		const auto level = static_cast<std::uint8_t>(i);
		// A different red for each register, so a cell drawn in another register's place shows the
		// wrong colour.
		inspection.registers[static_cast<std::size_t>(i)] = {{level, 0, 0}, {level, 0, 0}, false};
	}
	// Register 12h written before the frame; 3Fh while it was drawn, black at the top, white at
	// the bottom; FFh white and written, so its mark is black.
	inspection.registers[0x12].written = true;
	inspection.registers[0x3F] = {{0, 0, 0}, {255, 255, 255}, true};
	inspection.registers[0xFF] = {{255, 255, 255}, {255, 255, 255}, true};
	// An upload caught in flight had got to 80h (written too, as an upload writes).
	inspection.registers[0x80].written = true;
	inspection.upload_reached = 0x80;
	const Size terminal{40, 20};
	std::vector<Cell> cells(static_cast<std::size_t>(terminal.columns * terminal.rows));
	const Position at{2, 3};
	draw_grid(inspection, ColourMode::TrueColour, at, terminal, cells);
	// The cell of a register: half 0 is its colour, half 1 the place for its mark. One row and one
	// column are skipped for the labels. Register 3Fh is in row 3, column 15 of the grid, so its
	// half 0 is at row 2 + 1 + 3 = 6, column 3 + 1 + 30 = 34.
	const auto cell = [&](int index, int half) {
		return cells[static_cast<std::size_t>((at.row + 1 + index / 16) * terminal.columns + at.column + 1
			+ 2 * (index % 16) + half)];
	};
	for (int i = 0; i < 256; ++i) {
		SCOPED_TRACE(i);
		const auto& reg = inspection.registers[static_cast<std::size_t>(i)];
		const TermColour top = term_colour(reg.first, ColourMode::TrueColour);
		const TermColour bottom = term_colour(reg.last, ColourMode::TrueColour);
		// Equal colours need no half block, a space on that background looks the same. Register
		// 3Fh is the one here whose top and bottom differ.
		EXPECT_TRUE(shows(cell(i, 0), top == bottom ? Cell{U' ', 0, top, true} : Cell{UpperHalfBlock, top, bottom, true}));
		if (reg.written) {
			EXPECT_EQ(cell(i, 1).glyph, WrittenMark);
			// The mark takes the place of the half block, so its cell can show one background, the
			// colour the register ended the frame with.
			EXPECT_EQ(cell(i, 1).background, bottom);
		} else {
			EXPECT_TRUE(shows(cell(i, 1), cell(i, 0)));
		}
	}
	EXPECT_EQ(cell(0x12, 1).foreground, 0xFFFFFFu) << "white on a dark red";
	EXPECT_EQ(cell(0xFF, 1).foreground, 0x000000u) << "black on white";
	EXPECT_EQ(cell(0x80, 1).foreground, 0xFFFF55u) << "yellow where the upload had got to";
	EXPECT_EQ(row_text(cells, terminal, at.row), "    0 1 2 3 4 5 6 7 8 9 A B C D E F");
	EXPECT_EQ(cells[static_cast<std::size_t>((at.row + 16) * terminal.columns + at.column)].glyph, U'F');

	// In 256 colours the same cells in the palette's nearest colours; cut off at the edge.
	std::vector<Cell> narrow(static_cast<std::size_t>(20 * 10));
	// From column 5 the 33 columns of the grid would run past the 20 there are, and its 17 rows
	// past the 10, so drawing has to stop at both edges. The cell checked is the last of the 200.
	draw_grid(inspection, ColourMode::Palette256, {5, 5}, {20, 10}, narrow);
	EXPECT_EQ(narrow[static_cast<std::size_t>(9 * 20 + 19)].background, nearest_palette_index({0x3E, 0, 0}));
}

// A line too long for the terminal keeps its file's name whole: the folders before it give way.
TEST(StatusLine, ALongLineIsShortenedKeepingTheFilesName)
{
	struct Case {
		const char* text;
		int columns;
		const char* want;
	};
	const Case cases[] = {
		{"Screenshot saved: ~/palette-show-0001.png", 80, "Screenshot saved: ~/palette-show-0001.png"},
		{"Screenshot saved: /home/ann/pictures/of/shows/palette-show-0001.png", 50,
			"Screenshot saved: ...f/shows/palette-show-0001.png"},
		{"paused  Recording to /home/ann/a/very/long/folder/show.gif  frame 3", 42,
			"paused  Recording to .../show.gif  frame 3"},
		// Where the name alone is too long, the line is cut at the end.
		{"Screenshot saved: /a/palette-show-0001.png", 24, "Screenshot saved: /a/pal"},
		{"no file in this line at all", 10, "no file in"},
	};
	for (const Case& c : cases) {
		const std::string fitted = fit_line(c.text, c.columns);
		EXPECT_EQ(fitted, c.want) << c.text << " in " << c.columns;
		EXPECT_LE(fitted.size(), static_cast<std::size_t>(c.columns));
	}
}

TEST(StatusLine, SaysWhatTheHostKeysDidInOrderAndOnlyWhatPrints)
{
	EXPECT_EQ(status_text({}), "");
	StatusFacts facts;
	facts.paused = true;
	facts.recording = true;
	EXPECT_EQ(status_text(facts), "paused  recording");
	// Set last but printed second: the order of the parts is fixed, whatever order the facts
	// became true in.
	facts.fast_forward = true;
	facts.position = "frame 812  11.600 s  (past)";
	facts.summary = "13h  written 256";
	EXPECT_EQ(status_text(facts), "paused  fast forward  recording  frame 812  11.600 s  (past)  13h  written 256");

	const Size terminal{12, 2};
	std::vector<Cell> cells(24);
	// The escape byte must come out as '?', or the message could steer the terminal. The two bytes
	// C3h A9h are one character and take one column. That makes 6 + 4 + 1 columns, so one space
	// still fits in the 12 and "and more" is cut.
	draw_status("saved \x1b[2J\xc3\xa9 and more", 1, ColourMode::TrueColour, terminal, cells);
	EXPECT_EQ(row_text(cells, terminal, 0), "");
	// Collected glyph by glyph, since row_text would turn the accented letter into '#' and drop
	// the last space.
	std::u32string shown;
	for (int column = 0; column < 12; ++column) {
		shown.push_back(cells[static_cast<std::size_t>(12 + column)].glyph);
	}
	EXPECT_EQ(shown, U"saved ?[2J\u00e9 ");
}

} // namespace
} // namespace terminal
