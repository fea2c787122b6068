/*
 * Composes the status line's text, shortens text to a width and writes text into a grid of cells.
 * draw_status and draw_over share draw_text, which clips at the grid's edges and doesn't call
 * fit_line, so a caller wanting the file name kept must shorten the text first. The grid must
 * already hold terminal.columns x terminal.rows cells.
 */
#include "frontends/terminal/status_line.h"

#include <algorithm>

#include "frontends/text/cp437.h"

namespace terminal {

namespace {

void draw_text(const std::string& text, int row, int column, TermColour foreground, TermColour background, Size terminal,
	std::vector<Cell>& cells);

} // namespace

std::string status_text(const StatusFacts& facts)
{
	std::string line;
	const auto add = [&](std::string_view part) {
		// Skipped before the gap is added, so absent facts leave no extra spaces.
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
	draw_text(text, row, 0, term_colour({170, 170, 170}, mode), term_colour({0, 0, 0}, mode), terminal, cells);
}

void draw_over(const std::string& text, int row, int column, ColourMode mode, Size terminal, std::vector<Cell>& cells)
{
	draw_text(text, row, column, term_colour({170, 170, 170}, mode), term_colour({0, 0, 0}, mode), terminal, cells);
}

std::string fit_line(const std::string& text, int columns)
{
	const auto length = static_cast<std::size_t>(std::max(columns, 0));
	if (text.size() <= length) {
		return text;
	}
	// The file's name: the last word with a slash in it.
	std::size_t end = text.size();
	// Words are tried from the last to the first; one that ends in its slash has no name and is
	// passed over.
	while (end > 0) {
		const std::size_t start = text.rfind(' ', end - 1);
		const std::size_t first = start == std::string::npos ? 0 : start + 1;
		const std::string word = text.substr(first, end - first);
		const std::size_t slash = word.rfind('/');
		if (slash != std::string::npos && slash + 1 < word.size()) {
			const std::size_t over = text.size() - length + 3; // "..." takes three
			const std::size_t folders = slash;                  // what may be cut: before the last slash
			// "play long/dir/a.txt" (19) in 15 columns: over is 7, folders 8, giving "play
			// ...r/a.txt". If the folders are too short for the cut, the line loses its end
			// instead.
			if (over <= folders) {
				return text.substr(0, first) + "..." + word.substr(over) + text.substr(end);
			}
			break;
		}
		if (start == std::string::npos) {
			break;
		}
		end = start;
	}
	return text.substr(0, length);
}

namespace {

void draw_text(const std::string& text, int row, int column, TermColour foreground, TermColour background, Size terminal,
	std::vector<Cell>& cells)
{
	if (row < 0 || row >= terminal.rows) {
		return;
	}
	const TermColour grey = foreground;
	const TermColour black = background;
	for (const std::uint32_t code_point : frontends::decode_utf8(text.c_str())) {
		if (column >= terminal.columns) {
			break;
		}
		// Only what prints: a control character would move the terminal's cursor.
		const bool prints = code_point >= 0x20 && !(code_point >= 0x7F && code_point < 0xA0)
			&& !(code_point >= 0xD800 && code_point < 0xE000) && code_point <= 0x10FFFF;
		const char32_t glyph = prints ? static_cast<char32_t>(code_point) : U'?';
		// Columns left of the grid are counted but not drawn, so text starting at -2 loses its
		// first two characters.
		if (column >= 0) {
			cells[static_cast<std::size_t>(row * terminal.columns + column)] =
				Cell{glyph, glyph == U' ' ? 0 : grey, black, false};
		}
		++column;
	}
}

} // namespace

} // namespace terminal
