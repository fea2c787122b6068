#pragma once
// The terminal front end: the show in the terminal it was started from, in real time. The
// picture as coloured half blocks, the text screens as text, keys read raw and typed into
// the emulated keyboard.

#include <cstdio>

#include "frontends/session/run_settings.h"
#include "frontends/terminal/colours.h"
#include "machine/machine.h"

namespace terminal {

struct Options {
	ColourChoice colours = ColourChoice::Automatic;
	// Send every cell of every frame with both its colours, to measure what the savings save.
	bool full_redraw = false;
	// At the end, print to standard error how many frames went out and how many bytes they took.
	bool stats = false;
	// Start with the inspector shown.
	bool inspect = false;
};

// Standard input and standard output are both terminals.
bool available();

// Runs program on a new machine shown in the terminal of standard input and output, and
// returns the process's exit status. Messages go to err once the terminal is put back.
int run(const frontends::RunSettings& settings, const Options& options, const machine::ProgramEntry& program,
	std::FILE* err);

} // namespace terminal
