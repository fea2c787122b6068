#include "frontends/terminal/picture.h"

#include <algorithm>
#include <string>

#include "frontends/terminal/cp437.h"

namespace terminal {

namespace {

Cell blank_cell(ColourMode mode)
{
	return {U' ', 0, term_colour({0, 0, 0}, mode), false};
}

// Where each of pieces equal parts of total starts; one more entry ends the last.
std::vector<int> spans(int pieces, int total)
{
	std::vector<int> starts(static_cast<std::size_t>(pieces) + 1);
	for (int i = 0; i <= pieces; ++i) {
		starts[static_cast<std::size_t>(i)] = i * total / pieces;
	}
	return starts;
}

} // namespace

Layout make_layout(Size terminal, machine::VideoMode mode)
{
	Layout layout;
	layout.terminal = terminal;
	if (mode == machine::VideoMode::Text) {
		layout.area = {machine::TextColumns, machine::TextRows};
	} else {
		const int rows = std::min(terminal.rows, terminal.columns * 3 / 8);
		const int columns = std::min(terminal.columns, (rows * 8 + 1) / 3);
		layout.area = {columns, rows};
		if (columns < MinimumPicture.columns || rows < MinimumPicture.rows) {
			layout.area = MinimumPicture;
		}
	}
	layout.too_small = terminal.columns < layout.area.columns || terminal.rows < layout.area.rows;
	if (!layout.too_small) {
		layout.left = (terminal.columns - layout.area.columns) / 2;
		layout.top = (terminal.rows - layout.area.rows) / 2;
	}
	return layout;
}

std::string too_small_message(const Layout& layout, machine::VideoMode mode)
{
	return std::string(mode == machine::VideoMode::Text ? "The text screen needs " : "The picture needs ")
		+ std::to_string(layout.area.columns) + " x " + std::to_string(layout.area.rows) + ": this terminal is "
		+ std::to_string(layout.terminal.columns) + " x " + std::to_string(layout.terminal.rows);
}

std::optional<Position> PictureBuilder::build(const machine::Frame& frame, const Layout& layout, ColourMode mode,
	std::vector<Cell>& cells)
{
	const Size size = layout.terminal;
	cells.assign(static_cast<std::size_t>(size.columns * size.rows), blank_cell(mode));
	if (layout.too_small) {
		if (size.rows > 0) {
			const std::string message = too_small_message(layout, frame.mode);
			const TermColour grey = term_colour({170, 170, 170}, mode);
			const int row = size.rows / 2;
			const int length = std::min(static_cast<int>(message.size()), size.columns);
			const int left = (size.columns - length) / 2;
			for (int i = 0; i < length; ++i) {
				Cell& cell = cells[static_cast<std::size_t>(row * size.columns + left + i)];
				cell.glyph = static_cast<unsigned char>(message[static_cast<std::size_t>(i)]);
				if (cell.glyph != U' ') {
					cell.foreground = grey;
				}
			}
		}
		return std::nullopt;
	}
	if (frame.mode == machine::VideoMode::Graphics) {
		build_graphics(frame, layout, mode, cells);
		return std::nullopt;
	}
	build_text(frame, layout, mode, cells);
	const machine::Cursor& cursor = frame.cursor;
	if (cursor.row < 0 || cursor.row >= machine::TextRows || cursor.column < 0 || cursor.column >= machine::TextColumns
		|| cursor.first_line > cursor.last_line) {
		return std::nullopt;
	}
	return Position{layout.top + cursor.row, layout.left + cursor.column};
}

void PictureBuilder::build_graphics(const machine::Frame& frame, const Layout& layout, ColourMode mode,
	std::vector<Cell>& cells)
{
	const int width = layout.area.columns;
	const int height = layout.area.rows * 2;
	if (!(spans_for_ == layout) || column_spans_.empty()) {
		spans_for_ = layout;
		column_spans_ = spans(width, machine::GraphicsWidth);
		row_spans_ = spans(height, machine::GraphicsHeight);
	}
	machine::Rgb palette[256];
	for (int i = 0; i < 256; ++i) {
		palette[i] = frame.colours[static_cast<std::size_t>(i & frame.pixel_mask)];
	}

	// Each picture pixel is the average of the frame's pixels it covers; a picture larger than
	// the frame repeats them.
	colours_.resize(static_cast<std::size_t>(width * height));
	for (int y = 0; y < height; ++y) {
		const int y0 = std::min(row_spans_[static_cast<std::size_t>(y)], machine::GraphicsHeight - 1);
		const int y1 = std::max(row_spans_[static_cast<std::size_t>(y) + 1], y0 + 1);
		for (int x = 0; x < width; ++x) {
			const int x0 = std::min(column_spans_[static_cast<std::size_t>(x)], machine::GraphicsWidth - 1);
			const int x1 = std::max(column_spans_[static_cast<std::size_t>(x) + 1], x0 + 1);
			unsigned red = 0;
			unsigned green = 0;
			unsigned blue = 0;
			for (int sy = y0; sy < y1; ++sy) {
				const std::uint8_t* row = frame.pixels + sy * machine::GraphicsWidth;
				for (int sx = x0; sx < x1; ++sx) {
					const machine::Rgb& c = palette[row[sx]];
					red += c.red;
					green += c.green;
					blue += c.blue;
				}
			}
			const auto n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
			colours_[static_cast<std::size_t>(y * width + x)] = {static_cast<std::uint8_t>((red + n / 2) / n),
				static_cast<std::uint8_t>((green + n / 2) / n), static_cast<std::uint8_t>((blue + n / 2) / n)};
		}
	}

	const int columns = layout.terminal.columns;
	for (int row = 0; row < layout.area.rows; ++row) {
		for (int x = 0; x < width; ++x) {
			const TermColour top = term_colour(colours_[static_cast<std::size_t>(2 * row * width + x)], mode);
			const TermColour bottom = term_colour(colours_[static_cast<std::size_t>((2 * row + 1) * width + x)], mode);
			Cell& cell = cells[static_cast<std::size_t>((layout.top + row) * columns + layout.left + x)];
			cell = top == bottom ? Cell{U' ', 0, top, true} : Cell{UpperHalfBlock, top, bottom, true};
		}
	}
}

void PictureBuilder::build_text(const machine::Frame& frame, const Layout& layout, ColourMode mode,
	std::vector<Cell>& cells)
{
	const int columns = layout.terminal.columns;
	for (int row = 0; row < machine::TextRows; ++row) {
		for (int column = 0; column < machine::TextColumns; ++column) {
			const std::uint16_t word = (*frame.cells)[static_cast<std::size_t>(row * machine::TextColumns + column)];
			const auto character = static_cast<std::uint8_t>(word & 0xFF);
			const auto attribute = static_cast<std::uint8_t>(word >> 8);
			const auto foreground = machine::TextAttributePalette[attribute & 0x0F] & frame.pixel_mask;
			const auto background = machine::TextAttributePalette[(attribute >> 4) & 0x07] & frame.pixel_mask;
			const bool hidden = (attribute & 0x80) != 0 && !frame.blink_shown;
			Cell& cell = cells[static_cast<std::size_t>((layout.top + row) * columns + layout.left + column)];
			cell.glyph = hidden ? U' ' : cp437_character(character);
			cell.background = term_colour(frame.colours[static_cast<std::size_t>(background)], mode);
			cell.foreground = cell.glyph == U' ' ? 0 : term_colour(frame.colours[static_cast<std::size_t>(foreground)], mode);
		}
	}
}

} // namespace terminal
