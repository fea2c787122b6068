#pragma once
// The desktop window: the machine at real speed in an SDL window, with the host's keyboard.
// What the program calls of it loads no SDL until a window is asked for.

#include <string>

#include "frontends/session/run_settings.h"
#include "machine/machine.h"

namespace window {

struct Options {
	bool square_pixels = false; // show the VGA's pixels square instead of filling 4:3
	int scale = 0;              // a fixed scale of the monitor size; 0 fits the window
	bool fullscreen = false;
	bool inspect = false; // start with the inspector shown
};

// Whether there is a display to open a window on, and what is said when there is none.
bool display_available();
inline constexpr const char* NoDisplay = "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";

struct Outcome {
	bool started = false; // false: no window could be opened (error says why)
	int status = 0;
	std::string error;
	// What libraries printed while the window failed to open, kept off the terminal.
	std::string library_messages;
	// The display named could not be reached: error names it, and is all there is to say.
	bool display_unreachable = false;
};

// Runs program on a new machine in a window until it ends, the window is closed, or SIGINT,
// SIGTERM or SIGHUP arrives (status 130, 143 or 129). settings.record is recorded from the
// start; the recording key starts and stops others. The window's code, and SDL with it, is
// loaded here, on the first call: a module that cannot be loaded is a window not opened.
Outcome run(const frontends::RunSettings& settings, const Options& options, const machine::ProgramEntry& program);

} // namespace window
