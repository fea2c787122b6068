#pragma once
// The status line: what the terminal's own keys have made of the run, on a row of its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/terminal/colours.h"
#include "frontends/terminal/picture.h"
#include "frontends/terminal/screen_encoder.h"
#include "machine/clock.h"

namespace terminal {

struct StatusFacts {
	bool paused = false;
	bool fast_forward = false;
	bool recording = false;
	bool recording_failed = false; // the last recording failed, until the next one starts
	// Where the run is (the frame and its emulated time), while paused or in the past.
	std::string position;
	// The last message of the host, for a few seconds after it came.
	std::string message;
	// The inspector's one-line summary, when it is on without room for its grid.
	std::string summary;
};

// The line, e.g. "paused  recording  frame 812  11.600 s  (past)"; empty when there is
// nothing to say.
std::string status_text(const StatusFacts& facts);

// Writes text into row of cells (a grid terminal.columns wide) from its first column, grey on
// black, cut off at the terminal's width.
void draw_status(const std::string& text, int row, ColourMode mode, Size terminal, std::vector<Cell>& cells);
// The same from column on: a line over the picture.
void draw_over(const std::string& text, int row, int column, ColourMode mode, Size terminal, std::vector<Cell>& cells);

// text in at most columns characters: as it is when it fits; else a file's name in it (the
// last word with a slash) is kept whole and the folders before it are cut short with "...",
// and what still does not fit is cut at the end.
std::string fit_line(const std::string& text, int columns);

} // namespace terminal
