/*
 * Compares a wanted grid of cells with a model of what the terminal shows and appends the bytes
 * that close the gap. encode walks the grid row by row, skips cells known to look right, reaches
 * the others by the shortest movement and has put draw them. Costs are judged by the colours and
 * cursor believed to be in effect, so each sequence sent must also update that state. reset has to
 * run with the grid's size before encode.
 */
#include "frontends/terminal/screen_encoder.h"

#include <algorithm>
#include <cassert>
#include <string_view>
#include <utility>

#include "frontends/text/cp437.h"

namespace terminal {

namespace {

constexpr char32_t FullBlock = U'\u2588';
constexpr std::string_view SyncBegin = "\x1b[?2026h";
constexpr std::string_view SyncEnd = "\x1b[?2026l";
constexpr std::string_view HideCursor = "\x1b[?25l";
constexpr std::string_view ShowCursor = "\x1b[?25h";

int digits(std::uint32_t n)
{
	// Stops at five digits. Only cost estimates use this, so a larger number could skew a choice
	// but not the bytes sent.
	return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : n < 10000 ? 4 : 5;
}

void append_number(std::string& out, std::uint32_t n)
{
	char text[12];
	int length = 0;
	// Digits come out lowest first (207 is stored as 7, 0, 2) and are then copied backwards.
	// Testing at the end makes 0 give one digit.
	do {
		text[length++] = static_cast<char>('0' + n % 10);
		n /= 10;
	} while (n != 0);
	while (length > 0) {
		out.push_back(text[--length]);
	}
}

int glyph_bytes(char32_t glyph)
{
	return glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : glyph < 0x10000 ? 3 : 4;
}

// A way of drawing a cell: a glyph and the colours it needs (none for a space's foreground or
// a full block's background).
struct Drawing {
	char32_t glyph;
	std::optional<TermColour> foreground;
	std::optional<TermColour> background;
};

// The top and bottom colours a glyph shows, for the glyphs that show two halves.
std::optional<std::pair<TermColour, TermColour>> halves(const Cell& cell)
{
	switch (cell.glyph) {
	case U' ':
		return std::pair{cell.background, cell.background};
	case FullBlock:
		return std::pair{cell.foreground, cell.foreground};
	case UpperHalfBlock:
		return std::pair{cell.foreground, cell.background};
	case LowerHalfBlock:
		return std::pair{cell.background, cell.foreground};
	default:
		// Without halves, a shown text glyph can't pass for a picture cell.
		return std::nullopt;
	}
}

// The ways of drawing cell: for the picture, a half block or its mirror with the colours
// swapped, a space on the background or a full block in the foreground.
int drawings(const Cell& cell, Drawing (&out)[2])
{
	if (cell.picture) {
		if (const auto h = halves(cell)) {
			// Equal halves need just one colour, so either drawing may fit a colour already in
			// effect.
			if (h->first == h->second) {
				out[0] = {U' ', std::nullopt, h->first};
				out[1] = {FullBlock, h->first, std::nullopt};
			} else {
				out[0] = {UpperHalfBlock, h->first, h->second};
				out[1] = {LowerHalfBlock, h->second, h->first};
			}
			return 2;
		}
	}
	// Text, and a picture cell whose glyph has no halves, has a single drawing.
	out[0] = {cell.glyph, cell.glyph == U' ' ? std::nullopt : std::optional(cell.foreground), cell.background};
	return 1;
}

} // namespace

bool shows(const Cell& shown, const Cell& wanted)
{
	if (wanted.picture) {
		const auto want = halves(wanted);
		// Compared by look: an upper half of 1 over 2 matches a lower half of 2 on 1. Testing want
		// first keeps two glyphs without halves from comparing equal.
		return want && halves(shown) == want;
	}
	return shown.glyph == wanted.glyph && shown.background == wanted.background
		&& (wanted.glyph == U' ' || shown.foreground == wanted.foreground);
}

void ScreenEncoder::reset(int columns, int rows, ColourMode mode)
{
	columns_ = columns;
	rows_ = rows;
	mode_ = mode;
	const auto count = static_cast<std::size_t>(columns * rows);
	shown_.assign(count, Cell{});
	// The blank cells above are placeholders: while known_ is false a cell is drawn whatever
	// shown_ holds.
	known_.assign(count, false);
	// An empty value differs from every wanted one, so the next frame sets colours, cursor place
	// and visibility afresh.
	foreground_.reset();
	background_.reset();
	cursor_.reset();
	cursor_visible_.reset();
}

namespace {

// Bytes of the colour part of a colour sequence: "38;2;R;G;B" or "38;5;N".
int colour_cost(TermColour colour, ColourMode mode)
{
	if (mode == ColourMode::Palette256) {
		return 5 + digits(colour);
	}
	// Seven is "38;2;" plus two semicolons: 255, 0, 10 costs 7 + 3 + 1 + 2 = 13.
	return 7 + digits(colour >> 16) + digits(colour >> 8 & 0xFF) + digits(colour & 0xFF);
}

void append_colour(std::string& out, bool foreground, TermColour colour, ColourMode mode)
{
	out += foreground ? "38;" : "48;";
	if (mode == ColourMode::Palette256) {
		out += "5;";
		append_number(out, colour);
		return;
	}
	out += "2;";
	append_number(out, colour >> 16);
	out.push_back(';');
	append_number(out, colour >> 8 & 0xFF);
	out.push_back(';');
	append_number(out, colour & 0xFF);
}

} // namespace

void ScreenEncoder::set_colours(const Cell& cell, std::string& out)
{
	// A full set, for the plain encoding: both colours every time.
	out += "\x1b[";
	append_colour(out, true, cell.foreground, mode_);
	out.push_back(';');
	append_colour(out, false, cell.background, mode_);
	out.push_back('m');
	// Recorded here too, so put can go on from these colours if save_bytes is switched on later.
	foreground_ = cell.foreground;
	background_ = cell.background;
}

Cell ScreenEncoder::put(const Cell& cell, std::string& out)
{
	Drawing choices[2];
	const int count = drawings(cell, choices);
	// A colour the drawing doesn't use costs nothing; one not yet known counts as needed.
	const auto needs = [&](const std::optional<TermColour>& want, const std::optional<TermColour>& have) {
		return want && want != have;
	};
	// The cheapest drawing: the fewest bytes of colour sequence and glyph.
	int best = 0;
	int best_cost = 0;
	for (int i = 0; i < count; ++i) {
		const Drawing& d = choices[i];
		const bool fg = needs(d.foreground, foreground_);
		const bool bg = needs(d.background, background_);
		// With 256 colours, 196 over 21 while foreground 21 and background 196 are in effect: the
		// upper half costs 3 + 3 + 8 + 7 + 1 = 22 bytes, the lower half 3, so the lower one is
		// drawn.
		int cost = glyph_bytes(d.glyph);
		if (fg || bg) {
			cost += 3 + (fg ? colour_cost(*d.foreground, mode_) : 0) + (bg ? colour_cost(*d.background, mode_) : 0)
				+ (fg && bg ? 1 : 0);
		}
		if (i == 0 || cost < best_cost) {
			best = i;
			best_cost = cost;
		}
	}
	const Drawing& d = choices[best];
	const bool fg = needs(d.foreground, foreground_);
	const bool bg = needs(d.background, background_);
	if (fg || bg) {
		out += "\x1b[";
		if (fg) {
			append_colour(out, true, *d.foreground, mode_);
			foreground_ = d.foreground;
		}
		if (bg) {
			if (fg) {
				out.push_back(';');
			}
			append_colour(out, false, *d.background, mode_);
			background_ = d.background;
		}
		out.push_back('m');
	}
	frontends::append_utf8(out, d.glyph);
	// Unused colours become 0, which is harmless because shows doesn't look at them for that
	// glyph.
	return {d.glyph, d.foreground.value_or(0), d.background.value_or(0), cell.picture};
}

int ScreenEncoder::rewrite_cost(const std::vector<Cell>& cells, int row, int column) const
{
	int cost = 0;
	// Needs cursor_ set, on this row and left of column; encode checks that first. As no cell
	// counted here changes a colour, each can be judged by the colours in effect now.
	for (int c = cursor_->column; c < column; ++c) {
		Drawing choices[2];
		const int count = drawings(cells[static_cast<std::size_t>(row * columns_ + c)], choices);
		int cheapest = -1;
		for (int i = 0; i < count; ++i) {
			const Drawing& d = choices[i];
			if ((!d.foreground || d.foreground == foreground_) && (!d.background || d.background == background_)) {
				const int bytes = glyph_bytes(d.glyph);
				cheapest = cheapest < 0 ? bytes : std::min(cheapest, bytes);
			}
		}
		if (cheapest < 0) {
			return -1;
		}
		cost += cheapest;
	}
	return cost;
}

void ScreenEncoder::move_to(int row, int column, std::string& out)
{
	out += "\x1b[";
	// Terminal positions count from 1 and a missing number means 1: row 4, column 0 gives "5H",
	// row 0, column 0 just "H".
	if (row != 0 || column != 0) {
		append_number(out, static_cast<std::uint32_t>(row + 1));
		if (column != 0) {
			out.push_back(';');
			append_number(out, static_cast<std::uint32_t>(column + 1));
		}
	}
	out.push_back('H');
	cursor_ = Position{row, column};
}

void ScreenEncoder::encode(const std::vector<Cell>& cells, std::optional<Position> cursor, std::string& out)
{
	assert(cells.size() == shown_.size());
	// Remembered so that the opening sequence can be taken back if nothing follows it.
	const std::size_t start = out.size();
	if (options_.synchronized) {
		out += SyncBegin;
	}
	const std::size_t body = out.size();
	bool drawn = false;
	const auto begin_drawing = [&]() {
		// True for an unknown visibility as well, so the first drawing after reset hides the
		// cursor.
		if (!drawn && cursor_visible_ != false) {
			// Cells are drawn with the cursor hidden, so it is never seen wandering.
			out += HideCursor;
			cursor_visible_ = false;
		}
		drawn = true;
	};

	for (int row = 0; row < rows_; ++row) {
		if (!options_.save_bytes) {
			begin_drawing();
			move_to(row, 0, out);
		}
		for (int column = 0; column < columns_; ++column) {
			const auto i = static_cast<std::size_t>(row * columns_ + column);
			const Cell& cell = cells[i];
			if (!options_.save_bytes) {
				set_colours(cell, out);
				frontends::append_utf8(out, cell.glyph);
				continue;
			}
			if (known_[i] && shows(shown_[i], cell)) {
				continue;
			}
			begin_drawing();
			if (cursor_ != Position{row, column}) {
				// Reach the cell by the shortest way: a cursor move, a move forward along the
				// row, or writing the unchanged cells in between again.
				const int jump = 4 + digits(static_cast<std::uint32_t>(row + 1))
					+ digits(static_cast<std::uint32_t>(column + 1));
				// Moving forward only works from a known place further left on the same row.
				if (cursor_ && cursor_->row == row && cursor_->column < column) {
					const int gap = column - cursor_->column;
					const int forward = gap == 1 ? 3 : 3 + digits(static_cast<std::uint32_t>(gap));
					const int rewrite = rewrite_cost(cells, row, column);
					// Ties go to rewriting. From column 4 to 6 on row 9, a jump costs 7 bytes and
					// a forward move 4, so two spaces already in the right colours win with 2.
					if (rewrite >= 0 && rewrite <= forward && rewrite <= jump) {
						for (int c = cursor_->column; c < column; ++c) {
							const auto j = static_cast<std::size_t>(row * columns_ + c);
							shown_[j] = put(cells[j], out);
						}
					} else if (forward < jump) {
						// cursor_ isn't updated here; it is set once the cell has been drawn. A
						// gap of 1 is the sequence's default and is left out.
						out += "\x1b[";
						if (gap > 1) {
							append_number(out, static_cast<std::uint32_t>(gap));
						}
						out.push_back('C');
					} else {
						move_to(row, column, out);
					}
				} else {
					move_to(row, column, out);
				}
			}
			shown_[i] = put(cell, out);
			known_[i] = true;
			// Past the last column the cursor's place depends on the terminal: move it next time.
			if (column + 1 < columns_) {
				cursor_ = Position{row, column + 1};
			} else {
				cursor_.reset();
			}
		}
		if (!options_.save_bytes) {
			cursor_.reset();
		}
	}
	if (!options_.save_bytes) {
		// Plain frames keep the model current too, so save_bytes can be switched on without a
		// reset.
		for (std::size_t i = 0; i < shown_.size(); ++i) {
			shown_[i] = cells[i];
			known_[i] = true;
		}
	}

	if (cursor) {
		// Drawing may have left the cursor elsewhere or its place unknown; either way it is moved
		// before being shown.
		if (cursor_ != *cursor) {
			move_to(cursor->row, cursor->column, out);
		}
		if (cursor_visible_ != true) {
			out += ShowCursor;
			cursor_visible_ = true;
		}
	} else if (cursor_visible_ != false) {
		out += HideCursor;
		cursor_visible_ = false;
	}

	// Nothing was needed, so the synchronized opening is dropped, while whatever the caller
	// already had in out stays.
	if (out.size() == body) {
		out.resize(start);
	} else if (options_.synchronized) {
		out += SyncEnd;
	}
}

} // namespace terminal
