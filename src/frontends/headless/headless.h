#pragma once
// The headless front end: runs the machine as fast as the host allows, never sleeping, types
// a key script, and can write a trace, screenshots, the frame buffer and a recording.

#include <cstdio>

#include "frontends/session/run_settings.h"
#include "machine/machine.h"

namespace headless {

// A headless run has no options of its own.
using Options = frontends::RunSettings;

// Runs program on a new machine and returns the process's exit status: the program's own, 130
// after a break, 3 when it waited for a key that will never come, 1 when a file could not be
// written, 130, 143 or 129 after SIGINT, SIGTERM or SIGHUP (the trace and the recording then
// dropped). The program's console output goes to out, unless an output is out itself; the
// runner's messages go to err.
int run(const Options& options, const machine::ProgramEntry& program, std::FILE* out, std::FILE* err);

} // namespace headless
