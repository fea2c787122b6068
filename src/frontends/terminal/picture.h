#pragma once
// What the terminal shows of a frame, as a grid of cells covering the whole terminal: the
// 320 x 200 picture as half blocks (two pixels a cell, one above the other), scaled to fit
// at 4:3 and centred; the text screen as 80 x 25 cells of terminal text, centred (in a
// terminal of fewer rows, the rows that hold the text and the cursor); or, in a terminal too
// small for either, a one-line message. What is not picture is black.

#include <cstdint>
#include <optional>
#include <vector>

#include "frontends/picture/frame_picture.h"
#include "frontends/terminal/colours.h"
#include "frontends/terminal/screen_encoder.h"
#include "machine/vga/frame.h"

namespace terminal {

struct Size {
	int columns = 0;
	int rows = 0;
	friend bool operator==(const Size&, const Size&) = default;
};

// The smallest picture worth showing; the text screen needs its 80 columns, and as many of
// its 25 rows as hold text or the cursor.
constexpr Size MinimumPicture{32, 12};

// Where the frame goes in a terminal of a given size.
struct Layout {
	Size terminal;
	bool too_small = false;
	int left = 0;    // first column of the picture or text area
	int top = 0;     // first row
	Size area;       // in cells
	friend bool operator==(const Layout&, const Layout&) = default;
};

// The rows of a text screen that hold something to see (a character, a background colour or
// the cursor): first to last, inclusive; empty (last < first) for a blank screen.
struct TextExtent {
	int first = 0;
	int last = -1;
};

// Graphics: the largest area whose half-block pixels (taken as square, a terminal cell being
// about twice as tall as wide) make 4:3. Text: 80 x 25, or 80 x the terminal's rows when it
// has fewer (which of the 25 rows show depends on the frame).
Layout make_layout(Size terminal, machine::VideoMode mode);

TextExtent text_extent(const machine::TextCells& cells, const machine::Cursor& cursor);

// The first of the 25 text rows shown in an area of rows rows: 0 while what is on the screen
// fits from there, else the rows that end at the extent's last; nullopt when the extent is
// taller than the area.
std::optional<int> first_text_row(const TextExtent& extent, int rows);

// Builds the cells of frames; it keeps which of the 320 x 200 pixels each half-block pixel
// shows between frames of one layout.
class PictureBuilder {
public:
	// cells gets layout.terminal.columns x rows cells. The text cursor's place is returned
	// for a text frame in a terminal large enough.
	std::optional<Position> build(const machine::Frame& frame, const Layout& layout, ColourMode mode,
		std::vector<Cell>& cells);

private:
	void build_graphics(const machine::Frame& frame, const Layout& layout, ColourMode mode,
		std::vector<Cell>& cells);
	// The picture kept is every dot in colour.
	void build_exact_graphics(const Layout& layout, ColourMode mode, std::vector<Cell>& cells);
	// The picture's cells, each two pixels one above the other that pixel(x, y) gives.
	template <typename Pixel>
	void fill(const Layout& layout, std::vector<Cell>& cells, const Pixel& pixel);
	void build_text(const machine::Frame& frame, const Layout& layout, int first_row, ColourMode mode,
		std::vector<Cell>& cells);

	// For each column (row) of picture pixels, the frame's column (row) it shows.
	Layout samples_for_;
	std::vector<int> sample_columns_;
	std::vector<int> sample_rows_;
	// The picture of the frame being built (frontends/picture/frame_picture.h).
	frontends::FramePicture picture_;
};

// The message shown in place of the picture in a terminal smaller than the layout needs.
std::string too_small_message(const Layout& layout, machine::VideoMode mode);

} // namespace terminal
