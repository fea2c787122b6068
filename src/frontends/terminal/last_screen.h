#pragma once
// What stays in the terminal when the program ends on the text screen: DOS leaves that screen
// as it is, and the prompt comes below it; the terminal's own screen gets its rows once the
// show's screen is gone.

#include <string>

#include "machine/vga/vga.h"

namespace terminal {

// The rows of the text screen down to the last that holds text or the cursor, one UTF-8 line
// each, without trailing blanks; empty for a blank screen.
std::string last_screen_lines(const machine::TextCells& cells, const machine::Cursor& cursor);

} // namespace terminal
