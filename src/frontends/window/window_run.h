#pragma once
// The window's module: everything that links SDL, a shared object of its own that the program
// loads only when it opens a window (window.cpp), so that a run without one maps none of
// SDL's libraries. Its one entry is found by name, a C name that no other symbol shares.

#include "frontends/session/run_settings.h"
#include "frontends/window/window.h"
#include "machine/machine.h"

namespace window {

// window::run's work, inside the module.
Outcome run_window(const frontends::RunSettings& settings, const Options& options, const machine::ProgramEntry& program);

// The entry's name and type.
inline constexpr const char* ModuleEntry = "palette_show_window_run";
using ModuleRun = void(const frontends::RunSettings& settings, const Options& options,
	const machine::ProgramEntry& program, Outcome& outcome);

} // namespace window

extern "C" window::ModuleRun palette_show_window_run;
