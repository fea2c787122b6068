/*
 * Turns a machine frame into a grid of terminal cells. make_layout fits the picture area into the
 * terminal; build then adjusts its own copy of that layout to the rows the text really uses,
 * clears the grid and draws a message, a graphics picture or a text screen. Graphics take their
 * pixels through sample tables kept from one build to the next, and fill packs two pixel rows into
 * each row of cells. Text is copied cell by cell, and build returns where the cursor belongs, or
 * nothing.
 */
#include "frontends/terminal/picture.h"

#include <algorithm>
#include <string>

#include "frontends/session/host_help.h"
#include "frontends/text/cp437.h"

namespace terminal {

namespace {

Cell blank_cell(ColourMode mode)
{
	return {U' ', 0, term_colour({0, 0, 0}, mode), false};
}

// Which of total pixels each of pieces picture pixels shows: the one in the middle of those
// it covers. The picture keeps the frame's own colours, and neighbours share them as often as
// the frame's pixels do, which leaves far fewer colours to send than blending them would.
std::vector<int> samples(int pieces, int total)
{
	std::vector<int> chosen(static_cast<std::size_t>(pieces));
	for (int i = 0; i < pieces; ++i) {
		// Four pieces of 10 pixels start at 0, 2, 5 and 7, so they show pixels 1, 3, 6 and 8. With
		// more pieces than pixels, some pixels repeat.
		const int middle = (i * total / pieces + (i + 1) * total / pieces) / 2;
		chosen[static_cast<std::size_t>(i)] = std::min(middle, total - 1);
	}
	return chosen;
}

} // namespace

Layout make_layout(Size terminal, machine::VideoMode mode)
{
	Layout layout;
	layout.terminal = terminal;
	if (mode == machine::VideoMode::Text) {
		layout.area = {machine::TextColumns, machine::TextRows};
		// A terminal that is wide enough but too short still gets a text area, of its own height;
		// build then picks the rows to show in it.
		if (terminal.columns >= machine::TextColumns && terminal.rows > 0 && terminal.rows < machine::TextRows) {
			layout.area.rows = terminal.rows;
		}
	} else {
		// A 4:3 picture in cells twice as tall as wide has 8 columns to 3 rows. A terminal of 80 x
		// 24 could hold 30 rows by its width but has 24, which gives 64 columns and a left margin
		// of 8. The + 1 rounds the columns to the nearest whole number.
		const int rows = std::min(terminal.rows, terminal.columns * 3 / 8);
		const int columns = std::min(terminal.columns, (rows * 8 + 1) / 3);
		layout.area = {columns, rows};
		if (columns < MinimumPicture.columns || rows < MinimumPicture.rows) {
			// The area then stands for the size that is needed, which the test below compares and
			// the message names.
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

// Reports layout.area as the size needed, so build puts the rows the text takes there before
// calling this.
std::string too_small_message(const Layout& layout, machine::VideoMode mode)
{
	return std::string(mode == machine::VideoMode::Text ? "The text screen needs " : "The picture needs ")
		+ std::to_string(layout.area.columns) + " x " + std::to_string(layout.area.rows) + ": this terminal is "
		+ std::to_string(layout.terminal.columns) + " x " + std::to_string(layout.terminal.rows);
}

TextExtent text_extent(const machine::TextCells& cells, const machine::Cursor& cursor)
{
	// These starting values let the first noted row set both ends, and last stays -1 when no row
	// is noted.
	TextExtent extent{machine::TextRows, -1};
	const auto note = [&](int row) {
		extent.first = std::min(extent.first, row);
		extent.last = std::max(extent.last, row);
	};
	for (int row = 0; row < machine::TextRows; ++row) {
		for (int column = 0; column < machine::TextColumns; ++column) {
			const std::uint16_t word = cells[static_cast<std::size_t>(row * machine::TextColumns + column)];
			const auto character = static_cast<std::uint8_t>(word & 0xFF);
			const bool blank = character == ' ' || character == 0x00 || character == 0xFF;
			// A space on a coloured background counts as text: 1720h has background 1. Bit 15 is
			// blinking and is masked off, so 8720h counts as blank.
			if (!blank || ((word >> 12) & 0x07) != 0) {
				note(row);
				break;
			}
		}
	}
	// A cursor whose first line is below its last draws nothing and so holds no row.
	if (cursor.row >= 0 && cursor.row < machine::TextRows && cursor.column >= 0 && cursor.column < machine::TextColumns
		&& cursor.first_line <= cursor.last_line) {
		note(cursor.row);
	}
	if (extent.last < 0) {
		extent.first = 0;
	}
	return extent;
}

// Picks the top row of a window of the given height. With 20 rows and text in rows 3 to 22 the
// window starts at 22 - 20 + 1 = 3; text from row 2 would need 21 rows and gives nothing. The
// window stays at row 0 whenever the text ends inside it.
std::optional<int> first_text_row(const TextExtent& extent, int rows)
{
	if (extent.last < 0 || extent.last < rows) {
		return 0;
	}
	if (extent.last - extent.first + 1 > rows) {
		return std::nullopt;
	}
	return extent.last - rows + 1;
}

std::optional<Position> PictureBuilder::build(const machine::Frame& frame, const Layout& given, ColourMode mode,
	std::vector<Cell>& cells)
{
	Layout layout = given;
	int first_row = 0;
	if (layout.too_small && frame.mode == machine::VideoMode::Text) {
		// Too narrow: what this text needs is its 80 columns and the rows that hold it (a
		// terminal with fewer than 25 rows shows those).
		const TextExtent extent = text_extent(*frame.cells, frame.cursor);
		// A blank screen has last -1 and first 0, and keeps the rows the layout asked for.
		if (extent.last >= extent.first) {
			layout.area.rows = extent.last - extent.first + 1;
		}
	} else if (!layout.too_small && frame.mode == machine::VideoMode::Text && layout.area.rows < machine::TextRows) {
		const TextExtent extent = text_extent(*frame.cells, frame.cursor);
		if (const auto first = first_text_row(extent, layout.area.rows)) {
			first_row = *first;
		} else {
			// The text is taller than the terminal, so the message is shown instead, with the rows
			// it would take.
			layout.too_small = true;
			layout.area.rows = extent.last - extent.first + 1;
		}
	}
	const Size size = layout.terminal;
	// Every cell is reset, so the margins around the picture are black and nothing is left of the
	// previous frame.
	cells.assign(static_cast<std::size_t>(size.columns * size.rows), blank_cell(mode));
	if (layout.too_small) {
		if (size.rows > 0 && size.columns > 0) {
			// The message in as many centred lines as the terminal's width asks.
			const std::vector<std::string> lines
				= frontends::wrap_lines({too_small_message(layout, frame.mode)}, size.columns);
			const TermColour grey = term_colour({170, 170, 170}, mode);
			// More lines than rows would make this negative; they start at the top row instead and
			// the last ones are dropped.
			const int first = std::max(0, size.rows / 2 - static_cast<int>(lines.size()) / 2);
			for (std::size_t n = 0; n < lines.size() && first + static_cast<int>(n) < size.rows; ++n) {
				const std::string& line = lines[n];
				const int row = first + static_cast<int>(n);
				// Keeps a line wider than the terminal from running on into the next row's cells.
				const int length = std::min(static_cast<int>(line.size()), size.columns);
				const int left = (size.columns - length) / 2;
				for (int i = 0; i < length; ++i) {
					Cell& cell = cells[static_cast<std::size_t>(row * size.columns + left + i)];
					cell.glyph = static_cast<unsigned char>(line[static_cast<std::size_t>(i)]);
					if (cell.glyph != U' ') {
						cell.foreground = grey;
					}
				}
			}
		}
		return std::nullopt;
	}
	if (frame.mode == machine::VideoMode::Graphics) {
		build_graphics(frame, layout, mode, cells);
		return std::nullopt;
	}
	build_text(frame, layout, first_row, mode, cells);
	const machine::Cursor& cursor = frame.cursor;
	// Rows are compared with the window, since a short terminal may show the screen from first_row
	// on.
	const bool on_screen = cursor.row >= first_row && cursor.row < first_row + layout.area.rows && cursor.column >= 0
		&& cursor.column < machine::TextColumns;
	if (!on_screen || cursor.first_line > cursor.last_line) {
		return std::nullopt;
	}
	return Position{layout.top + cursor.row - first_row, layout.left + cursor.column};
}

void PictureBuilder::build_graphics(const machine::Frame& frame, const Layout& layout, ColourMode mode,
	std::vector<Cell>& cells)
{
	const int width = layout.area.columns;
	// The tables depend on the layout alone and are rebuilt when it changes. The test for empty
	// covers the first build, whose layout could equal the initial samples_for_.
	if (!(samples_for_ == layout) || sample_columns_.empty()) {
		samples_for_ = layout;
		sample_columns_ = samples(width, machine::GraphicsWidth);
		// Twice the rows, because each cell shows one pixel above another.
		sample_rows_ = samples(layout.area.rows * 2, machine::GraphicsHeight);
	}
	frontends::picture_of(frame, picture_);
	if (!picture_.indexed) {
		build_exact_graphics(layout, mode, cells);
		return;
	}
	// The frame's colours in the terminal's terms.
	TermColour colours[256];
	// Converting the 256 colours once spares a conversion, and for the 256-colour palette a
	// nearest-colour search, at each pixel.
	for (std::size_t i = 0; i < 256; ++i) {
		colours[i] = term_colour(picture_.colours[i], mode);
	}
	const auto pixel = [&](int x, int y) {
		return colours[picture_.indices[static_cast<std::size_t>(sample_rows_[static_cast<std::size_t>(y)]
			* machine::GraphicsWidth + sample_columns_[static_cast<std::size_t>(x)])]];
	};
	fill(layout, cells, pixel);
}

void PictureBuilder::build_exact_graphics(const Layout& layout, ColourMode mode, std::vector<Cell>& cells)
{
	// The same pixels as a frame of one set of colours shows, each as the beam drew its last
	// dot on its second scanline.
	const int across = picture_.width / machine::GraphicsWidth;
	const int down = picture_.height / machine::GraphicsHeight;
	// These two must agree from the start: a first pixel of 0 is taken as already converted, and
	// black is its colour. After that, runs of one colour are converted once.
	std::uint32_t last = 0;
	TermColour last_colour = term_colour({0, 0, 0}, mode);
	const auto pixel = [&](int x, int y) {
		// At two dots a pixel, pixel 5 covers dots 10 and 11, and 5 * 2 + 1 picks dot 11.
		const int column = sample_columns_[static_cast<std::size_t>(x)] * across + across - 1;
		const int row = sample_rows_[static_cast<std::size_t>(y)] * down + down - 1;
		const std::uint32_t colour = picture_.pixels[static_cast<std::size_t>(row * picture_.width + column)] & 0xFFFFFFu;
		if (colour != last) {
			last = colour;
			last_colour = term_colour(machine::unpack(colour), mode);
		}
		return last_colour;
	};
	fill(layout, cells, pixel);
}

template <typename Pixel>
void PictureBuilder::fill(const Layout& layout, std::vector<Cell>& cells, const Pixel& pixel)
{
	const int columns = layout.terminal.columns;
	for (int row = 0; row < layout.area.rows; ++row) {
		for (int x = 0; x < layout.area.columns; ++x) {
			const TermColour top = pixel(x, 2 * row);
			const TermColour bottom = pixel(x, 2 * row + 1);
			Cell& cell = cells[static_cast<std::size_t>((layout.top + row) * columns + layout.left + x)];
			// Two equal halves become a space on their colour; otherwise the half block's
			// foreground paints the upper pixel and its background the lower.
			cell = top == bottom ? Cell{U' ', 0, top, true} : Cell{UpperHalfBlock, top, bottom, true};
		}
	}
}

void PictureBuilder::build_text(const machine::Frame& frame, const Layout& layout, int first_row, ColourMode mode,
	std::vector<Cell>& cells)
{
	// A cell's two colours are those the beam met at its middle.
	std::optional<machine::BeamColours> beam;
	// The beam's colours are worked out only for a frame whose palette changed while it was drawn;
	// otherwise one set of colours serves all cells.
	if (!frame.one_palette()) {
		beam.emplace(frame);
	}
	const int columns = layout.terminal.columns;
	const machine::TextCells& text = *frame.cells;
	for (int row = first_row; row < first_row + layout.area.rows; ++row) {
		for (int column = 0; column < machine::TextColumns; ++column) {
			const std::uint16_t word = text[static_cast<std::size_t>(row * machine::TextColumns + column)];
			const auto character = static_cast<std::uint8_t>(word & 0xFF);
			const auto attribute = static_cast<std::uint8_t>(word >> 8);
			// Bit 7 of the attribute makes the character blink. In the hidden phase the glyph
			// becomes a space and the background stays.
			const bool hidden = (attribute & 0x80) != 0 && !frame.blink_shown;
			Cell& cell = cells[static_cast<std::size_t>((layout.top + row - first_row) * columns + layout.left + column)];
			// Set before the colours, since a space gets foreground 0 below.
			cell.glyph = hidden ? U' ' : frontends::unicode_from_cp437(character);
			if (beam) {
				const std::uint32_t* shown = beam->at(row * machine::CellHeight + machine::CellHeight / 2,
					column * machine::CellWidth + machine::CellWidth / 2);
				const auto colour = [&](int index) { return term_colour(machine::unpack(shown[index]), mode); };
				cell.background = colour(machine::TextAttributePalette[(attribute >> 4) & 0x07]);
				cell.foreground = cell.glyph == U' ' ? 0 : colour(machine::TextAttributePalette[attribute & 0x0F]);
				continue;
			}
			// In the word 1E41h the attribute is 1Eh: foreground 0Eh on background 1. Each goes
			// through the attribute palette to a colour register number, which the pixel mask then
			// cuts down before the lookup.
			const auto foreground = machine::TextAttributePalette[attribute & 0x0F] & frame.pixel_mask;
			const auto background = machine::TextAttributePalette[(attribute >> 4) & 0x07] & frame.pixel_mask;
			cell.background = term_colour(frame.colours[static_cast<std::size_t>(background)], mode);
			cell.foreground =
				cell.glyph == U' ' ? 0 : term_colour(frame.colours[static_cast<std::size_t>(foreground)], mode);
		}
	}
}

} // namespace terminal
