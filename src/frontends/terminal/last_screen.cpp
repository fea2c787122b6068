/*
 * Renders the used rows of a text screen as plain lines, counting from row 0 so that blank rows
 * above the text stay.
 */
#include "frontends/terminal/last_screen.h"

#include "frontends/text/screen_text.h"
#include "frontends/terminal/picture.h"

namespace terminal {

std::string last_screen_lines(const machine::TextCells& cells, const machine::Cursor& cursor)
{
	const TextExtent extent = text_extent(cells, cursor);
	std::string out;
	for (int row = 0; row <= extent.last; ++row) {
		out += frontends::text_row(cells, row) + "\n";
	}
	return out;
}

} // namespace terminal
