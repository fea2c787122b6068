#pragma once
// Turns a grid of terminal cells into the bytes that put it on the screen, given what the
// screen already shows: only cells that changed are sent, colours are set only when they
// differ from the ones in effect, and a frame can be wrapped in synchronized output so the
// terminal shows it whole. Pure: it keeps the screen as it believes it to be, and writes
// nothing itself.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/terminal/colours.h"

namespace terminal {

// The upper half block: the foreground colours the top half of the cell, the background the
// bottom half. Its mirror, the lower half block, draws the same cell with the colours swapped.
constexpr char32_t UpperHalfBlock = U'\u2580';
constexpr char32_t LowerHalfBlock = U'\u2584';

// A cell of text, or of the picture. A picture cell is two pixels: an upper half block with
// the top pixel's colour in the foreground and the bottom one's in the background, or a space
// when both are alike; it may be drawn by any glyph that looks the same (the lower half block
// with the colours swapped, a full block). Text is drawn with its own glyph. A space shows no
// foreground.
struct Cell {
	char32_t glyph = U' ';
	TermColour foreground = 0;
	TermColour background = 0;
	bool picture = false;
};

// Whether a cell drawn as shown already looks as wanted.
bool shows(const Cell& shown, const Cell& wanted);

struct Position {
	int row = 0;
	int column = 0;
	friend bool operator==(const Position&, const Position&) = default;
};

struct EncoderOptions {
	// Off: every frame sends every cell with both its colours, one cursor move per row, as a
	// measure of what the savings save.
	bool save_bytes = true;
	// Wrap each frame in synchronized-output mode (2026).
	bool synchronized = false;
};

class ScreenEncoder {
public:
	explicit ScreenEncoder(EncoderOptions options = {}) : options_(options) {}

	void set_options(const EncoderOptions& options) { options_ = options; }
	const EncoderOptions& options() const { return options_; }

	// A screen of columns x rows whose contents, colours and cursor are unknown: the next
	// frame is sent whole.
	void reset(int columns, int rows, ColourMode mode);

	// Appends to out the bytes that turn the screen into cells (columns x rows, row by row),
	// then show the cursor at cursor, or leave it hidden. Nothing is appended when the screen
	// already looks so.
	void encode(const std::vector<Cell>& cells, std::optional<Position> cursor, std::string& out);

	int columns() const { return columns_; }
	int rows() const { return rows_; }
	ColourMode mode() const { return mode_; }

private:
	void move_to(int row, int column, std::string& out);
	void set_colours(const Cell& cell, std::string& out);
	// Draws cell at the cursor the cheapest way; returns what it drew.
	Cell put(const Cell& cell, std::string& out);
	// The cost in bytes of writing the unchanged cells from the cursor up to column, when they
	// need no colour change; -1 when they do.
	int rewrite_cost(const std::vector<Cell>& cells, int row, int column) const;

	EncoderOptions options_;
	ColourMode mode_ = ColourMode::TrueColour;
	int columns_ = 0;
	int rows_ = 0;
	std::vector<Cell> shown_;
	std::vector<bool> known_;
	// The terminal's state as this encoder left it.
	std::optional<TermColour> foreground_;
	std::optional<TermColour> background_;
	std::optional<Position> cursor_;
	std::optional<bool> cursor_visible_;
};

} // namespace terminal
