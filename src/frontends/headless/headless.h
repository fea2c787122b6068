#pragma once
// The headless front end: runs the machine as fast as the host allows, never sleeping, types
// a key script, and can write a trace, screenshots and the frame buffer.

#include <cstdio>
#include <string>
#include <vector>

#include "frontends/common/key_script.h"
#include "frontends/record/recorder.h"
#include "machine/machine.h"

namespace headless {

struct Screenshot {
	machine::Ticks at;
	std::string path;
};

struct Options {
	std::vector<frontends::ScriptedKey> keys;
	std::string trace_path;
	std::vector<Screenshot> screenshots;
	std::string dump_vram_path;
	// The frames shown in a stretch of the run, to a GIF, APNG or raw video file.
	record::Settings record;
	// With no keys left, a program still testing for one after this long is ended.
	machine::Ticks max_time = 600 * machine::TicksPerSecond;
	machine::Config machine;
};

// Runs program on a new machine and returns the process's exit status: the program's own, 130
// after a break, 3 when it waited for a key that will never come, 1 when a file could not be
// written. The program's console output goes to out, the runner's messages to err.
int run(const Options& options, machine::ProgramEntry program, std::FILE* out, std::FILE* err);

} // namespace headless
