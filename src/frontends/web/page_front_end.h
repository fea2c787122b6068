#pragma once
// The web page's front end: the machine at real speed under the page's frame loop. At every
// frame it sleeps until the frame's moment on the page's clock, types the keys the page saw,
// and hands the page the picture; with a key script (from the page's address) it types the
// script's keys instead, as the headless runner does, so the page shows the same frames at
// the same emulated times, and it can pause at chosen times for a look at the picture.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frontends/common/host_controls.h"
#include "frontends/common/key_script.h"
#include "frontends/web/page.h"
#include "machine/machine.h"

namespace web {

struct Options {
	// A scripted run: the script's keys, none of the keyboard's (the page's own keys still
	// work), and the run ends when the program waits for a key the script will not type.
	bool scripted = false;
	std::vector<frontends::ScriptedKey> keys;
	// Pause at the frames displayed at these emulated times, until the next key or resume.
	std::vector<machine::Ticks> pauses;
	machine::Config machine;
};

// The page's address parameters: keys (a key script, as --keys takes it; present, even
// empty, means a scripted run) and pause (times in seconds, separated by spaces or commas).
// The error is one line for the visitor.
std::variant<Options, std::string> parse_options(bool has_keys, std::string_view keys, std::string_view pauses);

// Runs program on a new machine under page until it ends.
machine::RunResult run(const Options& options, Page& page, machine::ProgramEntry program);

// How much faster than real time the page's fast-forward key runs the PC.
constexpr int FastForwardTimes = frontends::FastForwardTimes;

} // namespace web
