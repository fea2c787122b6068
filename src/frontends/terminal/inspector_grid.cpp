/*
 * Paints the DAC registers as a labelled block of cells, 33 columns by 17 rows, over whatever the
 * cell buffer already holds. Labels go in first, then each register gets a colour cell and a
 * second cell that either repeats the colour or carries a mark. All writes pass through one
 * clipping helper, so the block may hang over any edge of the terminal.
 */
#include "frontends/terminal/inspector_grid.h"

namespace terminal {

namespace {

constexpr machine::Rgb LabelColour{170, 170, 170};
constexpr machine::Rgb UploadMarkColour{255, 255, 85};

char32_t hex_digit(int n)
{
	return static_cast<char32_t>(n < 10 ? '0' + n : 'A' + n - 10);
}

// Black on light colours, white on dark ones (by the eye's weighting of red, green and blue).
machine::Rgb mark_colour(machine::Rgb on)
{
	// The weights add up to 1000, so the sum is in thousandths of a level and needs no floating
	// point. Pure red gives 76245, below 128000, and gets a white mark.
	const int luma = 299 * on.red + 587 * on.green + 114 * on.blue;
	return luma >= 128 * 1000 ? machine::Rgb{0, 0, 0} : machine::Rgb{255, 255, 255};
}

} // namespace

void draw_grid(const frontends::Inspection& inspection, ColourMode mode, Position at, Size terminal,
	std::vector<Cell>& cells)
{
	// Both coordinates are checked, since a column past the right edge would otherwise land in the
	// next row. The buffer must already hold rows x columns cells.
	const auto put = [&](int row, int column, const Cell& cell) {
		if (row >= 0 && row < terminal.rows && column >= 0 && column < terminal.columns) {
			cells[static_cast<std::size_t>(row * terminal.columns + column)] = cell;
		}
	};
	const TermColour label = term_colour(LabelColour, mode);
	const TermColour black = term_colour({0, 0, 0}, mode);
	for (int i = 0; i < 16; ++i) {
		put(at.row, at.column + 1 + 2 * i, Cell{hex_digit(i), label, black, false});
		put(at.row, at.column + 2 + 2 * i, Cell{U' ', 0, black, false});
		put(at.row + 1 + i, at.column, Cell{hex_digit(i), label, black, false});
	}
	put(at.row, at.column, Cell{U' ', 0, black, false});
	for (int index = 0; index < 256; ++index) {
		const frontends::InspectedRegister& reg = inspection.registers[static_cast<std::size_t>(index)];
		const TermColour top = term_colour(reg.first, mode);
		const TermColour bottom = term_colour(reg.last, mode);
		// Compared after conversion: two colours that share a palette entry make a plain cell, not
		// a half block.
		const Cell colour = top == bottom ? Cell{U' ', 0, top, true} : Cell{UpperHalfBlock, top, bottom, true};
		const int row = at.row + 1 + index / 16;
		// Register A7h, 167, lands 11 rows below the corner and 15 columns to its right.
		const int column = at.column + 1 + 2 * (index % 16);
		put(row, column, colour);
		// The register an upload caught in flight had reached: its mark in yellow.
		const bool reached = inspection.upload_reached == index;
		// The marked cell has the bottom colour as its background, so the contrast is judged
		// against that one.
		const machine::Rgb mark = reached ? UploadMarkColour : mark_colour(reg.last);
		put(row, column + 1,
			reg.written || reached ? Cell{WrittenMark, term_colour(mark, mode), bottom, false} : colour);
	}
}

} // namespace terminal
