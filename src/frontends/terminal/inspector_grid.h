#pragma once
// The inspector's 16 x 16 grid of DAC registers as terminal cells: a row of column labels
// 0-F, then a row per high digit, its label first and two cells a register. A register shows
// the colour the frame's top met it in, over the colour its bottom did (the same colour for a
// register nobody wrote while the beam drew the frame, as an upper half block otherwise); a
// register written since the frame before has a dot in its second cell, black or white,
// whichever stands out on its colour, and the register an upload caught in flight had
// reached a yellow one.

#include <vector>

#include "frontends/picture/inspector.h"
#include "frontends/terminal/colours.h"
#include "frontends/terminal/picture.h"
#include "frontends/terminal/screen_encoder.h"

namespace terminal {

// The mark of a register written since the frame before (CP437's bullet, 07h).
constexpr char32_t WrittenMark = U'\u2022';

// Draws the grid into cells, a grid of terminal.columns x terminal.rows, with its top left
// cell at at; what falls outside the terminal is left out.
void draw_grid(const frontends::Inspection& inspection, ColourMode mode, Position at, Size terminal,
	std::vector<Cell>& cells);

} // namespace terminal
