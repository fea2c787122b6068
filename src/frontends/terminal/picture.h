#pragma once
// What the terminal shows of a frame, as a grid of cells covering the whole terminal: the
// 320 x 200 picture as half blocks (two pixels a cell, one above the other), scaled to fit
// at 4:3 and centred; the text screen as 80 x 25 cells of terminal text, centred; or, in a
// terminal too small for either, a one-line message. What is not picture is black.

#include <cstdint>
#include <optional>
#include <vector>

#include "frontends/terminal/colours.h"
#include "frontends/terminal/screen_encoder.h"
#include "machine/vga/frame.h"

namespace terminal {

struct Size {
	int columns = 0;
	int rows = 0;
	friend bool operator==(const Size&, const Size&) = default;
};

// The smallest picture worth showing; the text screen needs its 80 x 25.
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

// Graphics: the largest area whose half-block pixels (taken as square, a terminal cell being
// about twice as tall as wide) make 4:3. Text: 80 x 25.
Layout make_layout(Size terminal, machine::VideoMode mode);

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
	void build_exact_graphics(const machine::Frame& frame, const Layout& layout, ColourMode mode,
		std::vector<Cell>& cells);
	void build_text(const machine::Frame& frame, const Layout& layout, ColourMode mode, std::vector<Cell>& cells);

	// For each column (row) of picture pixels, the frame's column (row) it shows.
	Layout samples_for_;
	std::vector<int> sample_columns_;
	std::vector<int> sample_rows_;
	// A frame whose colours changed under the beam, drawn at its exact size.
	std::vector<std::uint32_t> exact_;
};

// The message shown in place of the picture in a terminal smaller than the layout needs.
std::string too_small_message(const Layout& layout, machine::VideoMode mode);

} // namespace terminal
