#pragma once
// The text screen as text: what a screen reader is told the PC's screen shows, and what
// stays in the terminal after the show.

#include <string>

#include "machine/vga/frame.h"
#include "machine/vga/vga.h"

namespace frontends {

// Row row of the text cells as UTF-8, the characters as the VGA font draws them (control
// codes show their glyphs; NUL, space and FFh are blanks), without trailing blanks.
std::string text_row(const machine::TextCells& cells, int row);

// The characters of a text-mode frame, the cells the beam read: its 25 rows of 80, each a
// UTF-8 line ended by a newline, without the trailing blanks of a row or the empty rows at
// the bottom. The cursor and the attributes play no part. Empty for a blank screen and for
// a frame in graphics mode.
std::string screen_text(const machine::Frame& frame);

} // namespace frontends
