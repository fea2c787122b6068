#include "frontends/terminal/status_line.h"

#include "frontends/text/cp437.h"

namespace terminal {

std::string status_text(const StatusFacts& facts)
{
	std::string line;
	const auto add = [&](std::string_view part) {
		if (part.empty()) {
			return;
		}
		if (!line.empty()) {
			line += "  ";
		}
		line += part;
	};
	add(facts.paused ? "paused" : "");
	add(facts.fast_forward ? "fast forward" : "");
	add(facts.recording ? "recording" : facts.recording_failed ? "recording failed" : "");
	add(facts.position);
	add(facts.message);
	add(facts.summary);
	return line;
}

void draw_status(const std::string& text, int row, ColourMode mode, Size terminal, std::vector<Cell>& cells)
{
	if (row < 0 || row >= terminal.rows) {
		return;
	}
	const TermColour grey = term_colour({170, 170, 170}, mode);
	const TermColour black = term_colour({0, 0, 0}, mode);
	int column = 0;
	for (const std::uint32_t code_point : frontends::decode_utf8(text.c_str())) {
		if (column >= terminal.columns) {
			break;
		}
		// Only what prints: a control character would move the terminal's cursor.
		const bool prints = code_point >= 0x20 && !(code_point >= 0x7F && code_point < 0xA0)
			&& !(code_point >= 0xD800 && code_point < 0xE000) && code_point <= 0x10FFFF;
		const char32_t glyph = prints ? static_cast<char32_t>(code_point) : U'?';
		cells[static_cast<std::size_t>(row * terminal.columns + column)] =
			Cell{glyph, glyph == U' ' ? 0 : grey, black, false};
		++column;
	}
}

} // namespace terminal
