#include "frontends/terminal/last_screen.h"

#include "frontends/text/cp437.h"
#include "frontends/terminal/picture.h"

namespace terminal {

std::string last_screen_lines(const machine::TextCells& cells, const machine::Cursor& cursor)
{
	const TextExtent extent = text_extent(cells, cursor);
	std::string out;
	for (int row = 0; row <= extent.last; ++row) {
		std::string line;
		std::size_t kept = 0;
		for (int column = 0; column < machine::TextColumns; ++column) {
			const auto character
				= static_cast<std::uint8_t>(cells[static_cast<std::size_t>(row * machine::TextColumns + column)] & 0xFF);
			// NUL and FFh show as blanks; control characters show their glyphs, as on the screen.
			const bool blank = character == ' ' || character == 0x00 || character == 0xFF;
			frontends::append_utf8(line, blank ? U' ' : frontends::unicode_from_cp437(character));
			if (!blank) {
				kept = line.size();
			}
		}
		line.resize(kept);
		out += line + "\n";
	}
	return out;
}

} // namespace terminal
