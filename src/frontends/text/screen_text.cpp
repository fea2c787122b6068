/*
 * Turns the cell grid into UTF-8 lines: screen_text joins the rows that text_row makes, and both
 * drop trailing blanks by noting the length after the last part to keep and cutting there.
 */
#include "frontends/text/screen_text.h"

#include <cstddef>
#include <cstdint>

#include "frontends/text/cp437.h"

namespace frontends {

std::string text_row(const machine::TextCells& cells, int row)
{
	std::string line;
	std::size_t kept = 0;
	for (int column = 0; column < machine::TextColumns; ++column) {
		const auto character =
			static_cast<std::uint8_t>(cells[static_cast<std::size_t>(row * machine::TextColumns + column)] & 0xFF);
		const bool blank = character == ' ' || character == 0x00 || character == 0xFF;
		append_utf8(line, blank ? U' ' : unicode_from_cp437(character));
		if (!blank) {
			// Counted in bytes, not columns, as one glyph may take three bytes in UTF-8.
			kept = line.size();
		}
	}
	line.resize(kept);
	return line;
}

std::string screen_text(const machine::Frame& frame)
{
	if (frame.mode != machine::VideoMode::Text || frame.cells == nullptr) {
		return {};
	}
	std::string text;
	std::size_t kept = 0; // the text down to the last row that holds a character
	for (int row = 0; row < machine::TextRows; ++row) {
		const std::string line = text_row(*frame.cells, row);
		text += line;
		text += '\n';
		// Empty rows above a filled one stay: text in rows 0 and 2 alone gives three lines.
		if (!line.empty()) {
			kept = text.size();
		}
	}
	text.resize(kept);
	return text;
}

} // namespace frontends
