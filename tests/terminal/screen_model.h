/*
 * Plays a byte stream as a terminal would: feed splits it into CSI sequences, which go to control,
 * and UTF-8 characters, which go to write. Both work on the same cursor and current colours, and
 * these last from one feed to the next. A sequence must be whole within one call, since no partial
 * input is kept. Anything outside the small set understood here fails the running test through
 * GoogleTest's assertions.
 */
#pragma once
// A small terminal for the tests: it understands what the terminal front end sends (cursor
// moves, colours, the cursor and synchronized-output modes, UTF-8 text) and keeps the cells it
// shows, so a test can compare the screen with the picture that was meant, and count colour
// codes that changed nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "frontends/terminal/screen_encoder.h"

namespace terminal {

// Cells are kept row by row, and rows and columns count from 0.
class ScreenModel {
public:
	ScreenModel(int columns, int rows) : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

	struct ModelCell {
		// Either colour is empty when the cell was written before any code had set it.
		char32_t glyph = 0; // 0: never written
		std::optional<TermColour> foreground;
		std::optional<TermColour> background;
	};

	// A failed ASSERT leaves only the function it stands in; the test is marked as failed, but its
	// caller goes on.
	void feed(std::string_view bytes)
	{
		std::size_t i = 0;
		while (i < bytes.size()) {
			const auto b = static_cast<unsigned char>(bytes[i]);
			if (b == 0x1B) {
				ASSERT_LT(i + 1, bytes.size());
				ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are sent";
				std::size_t j = i + 2;
				// Digits, ';' and '?' are all below 40h, so the first byte from 40h to 7Eh is the
				// final one.
				while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) {
					++j;
				}
				ASSERT_LT(j, bytes.size()) << "a sequence cut short";
				control(bytes.substr(i + 2, j - i - 2), bytes[j]);
				i = j + 1;
				continue;
			}
			char32_t c = b;
			std::size_t length = 1;
			// The lead byte gives the length and the top bits, and each later byte adds six more:
			// E2 96 80 gives 2, then 96h, then 2580h, the upper half block.
			if (b >= 0xF0) {
				c = b & 0x07;
				length = 4;
			} else if (b >= 0xE0) {
				c = b & 0x0F;
				length = 3;
			} else if (b >= 0xC0) {
				c = b & 0x1F;
				length = 2;
			}
			for (std::size_t k = 1; k < length; ++k) {
				c = c << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
			}
			i += length;
			ASSERT_GE(c, 0x20u) << "no control characters";
			write(c);
		}
	}

	const ModelCell& at(int row, int column) const { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }
	int cursor_row() const { return row_; }
	int cursor_column() const { return column_; }
	bool cursor_visible() const { return cursor_visible_; }
	bool synchronized() const { return synchronized_; }
	int redundant_colour_codes() const { return redundant_; }

	// Whether the cell looks as wanted: the same halves for a picture cell, the same glyph and
	// colours for text.
	bool looks_like(int row, int column, const Cell& wanted) const
	{
		const ModelCell& m = at(row, column);
		if (m.glyph == 0 || !m.background) {
			return false;
		}
		Cell shown{m.glyph, m.foreground.value_or(0xFFFFFFFF), *m.background, false};
		if (m.glyph != U' ' && !m.foreground) {
			return false;
		}
		return shows(shown, wanted);
	}

	::testing::AssertionResult looks_like(const std::vector<Cell>& wanted) const
	{
		for (int row = 0; row < rows_; ++row) {
			for (int column = 0; column < columns_; ++column) {
				// The cells wanted must have this screen's size and order. The first that differs
				// is reported.
				if (!looks_like(row, column, wanted[static_cast<std::size_t>(row * columns_ + column)])) {
					return ::testing::AssertionFailure() << "cell " << row << "," << column << " differs";
				}
			}
		}
		return ::testing::AssertionSuccess();
	}

private:
	void control(std::string_view parameters, char final)
	{
		std::vector<int> values;
		bool is_private = !parameters.empty() && parameters[0] == '?';
		std::string_view rest = is_private ? parameters.substr(1) : parameters;
		// -1 marks a parameter left out, which is not the same as a 0 that was sent.
		int value = -1;
		for (const char c : rest) {
			if (c == ';') {
				values.push_back(value);
				value = -1;
			} else {
				value = (value < 0 ? 0 : value * 10) + (c - '0');
			}
		}
		values.push_back(value);
		// Gives the fallback both for a parameter left empty and for one past the end.
		const auto param = [&](std::size_t k, int fallback) {
			return k < values.size() && values[k] >= 0 ? values[k] : fallback;
		};
		if (is_private) {
			ASSERT_TRUE(final == 'h' || final == 'l');
			if (param(0, 0) == 25) {
				cursor_visible_ = final == 'h';
			} else if (param(0, 0) == 2026) {
				// The mode must really change, so a second start or a second end fails.
				ASSERT_NE(synchronized_, final == 'h') << "synchronized output nested or ended twice";
				synchronized_ = final == 'h';
			}
			return;
		}
		switch (final) {
		case 'H':
			// The terminal counts from 1: "5;15" is row 4, column 14 here, and no parameters at
			// all mean the top left corner.
			row_ = param(0, 1) - 1;
			column_ = param(1, 1) - 1;
			ASSERT_TRUE(row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_);
			break;
		case 'C':
			// Moves right without writing, by one when no count is given; the cells passed over
			// keep what they show.
			column_ += param(0, 1);
			ASSERT_LT(column_, columns_);
			break;
		case 'm':
			// One sequence may set both colours. Each turn takes 48;5;n as three values or
			// 48;2;r;g;b as five, the loop's own step counting for one of them.
			for (std::size_t k = 0; k < values.size(); ++k) {
				const int code = param(k, 0);
				ASSERT_TRUE(code == 38 || code == 48) << "only colours are set";
				std::optional<TermColour>& target = code == 38 ? foreground_ : background_;
				TermColour colour = 0;
				if (param(k + 1, 0) == 5) {
					colour = static_cast<TermColour>(param(k + 2, 0));
					k += 2;
				} else {
					ASSERT_EQ(param(k + 1, 0), 2);
					colour = static_cast<TermColour>(param(k + 2, 0) << 16 | param(k + 3, 0) << 8 | param(k + 4, 0));
					k += 4;
				}
				// An unset colour equals nothing, so the first code for each is never counted as
				// redundant.
				if (target == colour) {
					++redundant_;
				}
				target = colour;
			}
			break;
		default:
			FAIL() << "unexpected sequence ending " << final;
		}
	}

	// The cell takes the colours in effect now; later colour codes do not alter it.
	void write(char32_t c)
	{
		ASSERT_LT(column_, columns_);
		ModelCell& cell = cells_[static_cast<std::size_t>(row_ * columns_ + column_)];
		cell.glyph = c;
		cell.foreground = foreground_;
		cell.background = background_;
		// No autowrap: the cursor stays in the last column.
		column_ = std::min(column_ + 1, columns_ - 1);
	}

	int columns_;
	int rows_;
	std::vector<ModelCell> cells_;
	int row_ = 0;
	int column_ = 0;
	std::optional<TermColour> foreground_;
	std::optional<TermColour> background_;
	// Shown at the start, so an encoder that wants no cursor has to send the code that hides it.
	bool cursor_visible_ = true;
	bool synchronized_ = false;
	// Adds up over the model's whole life; feed does not set it back.
	int redundant_ = 0;
};

} // namespace terminal
