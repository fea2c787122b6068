#pragma once
// Where everything goes on the terminal's screen: the picture (or text screen), the
// inspector's register grid beside or below it when it is on and there is room, and a status
// line on the bottom row when no picture, text or grid uses that row.
//
// The grid takes GridSize cells (a row of column labels 0-F over 16 rows of 16 registers, two
// cells a register, with a row label before each row) and one more column between it and the
// picture. It goes beside the picture when the rest of the terminal still holds the smallest
// picture of the frame's mode (graphics from 66 x 17, text from 114 x 17), below it when the
// rows left over do (graphics from 33 x 29, text from 80 x 17 more than the text's own rows:
// 22 to 24 for the show's texts); where both fit, where the picture stays larger. Else the
// inspector is one line of summary on the status row, which then takes the bottom row from
// the picture when no row is spare.

#include <optional>

#include "frontends/terminal/picture.h"
#include "machine/vga/frame.h"

namespace terminal {

constexpr Size GridSize{33, 17};
constexpr int GridGap = 1;

struct ScreenPlan {
	// The picture's layout in the whole terminal.
	Layout picture;
	// The grid's top left cell, when it is shown.
	std::optional<Position> grid;
	// The row of the status line, when there is one.
	std::optional<int> status_row;
	// The inspector is on without room for the grid: its summary goes on the status row.
	bool summary = false;
};

ScreenPlan plan_screen(Size terminal, const machine::Frame& frame, bool inspector);

// The rows of the terminal the frame's picture or text takes in layout, first to last
// inclusive (the text's blank rows below what it holds and its cursor are free); for a
// terminal too small, the message's row.
struct RowSpan {
	int first = 0;
	int last = -1;
};
RowSpan used_rows(const Layout& layout, const machine::Frame& frame);

} // namespace terminal
