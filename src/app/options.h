#pragma once
// palette-show's command line: every option belongs to the emulated PC and its front ends;
// the program itself takes none. The options are one table: each has its name, the form of
// its value, its help, the front ends it applies to, and what it sets.

#include <string>
#include <string_view>
#include <vector>

#include "frontends/session/run_settings.h"
#include "frontends/terminal/terminal.h"
#include "frontends/window/window.h"

namespace app {

enum class Action { Run, Help, Version };
enum class FrontEndChoice { Automatic, Headless, Window, Terminal };

struct Options {
	Action action = Action::Run;
	FrontEndChoice front_end = FrontEndChoice::Automatic;
	// What the run does, whatever shows it.
	frontends::RunSettings run;
	// How the window and the terminal show it.
	window::Options window;
	terminal::Options terminal;
	// The options given, for the check against the front end chosen at run time.
	std::vector<std::string_view> given;
};

struct ParseResult {
	Options options;
	std::string error; // one line for the user; empty when the command line is good
};

ParseResult parse_options(const std::vector<std::string_view>& arguments);

// Empty when every option given applies to front_end, else one line naming the first that
// does not.
std::string check_front_end(const Options& options, FrontEndChoice front_end);

// One option as --help and the README list it.
struct OptionForm {
	std::string_view name;  // "--record"
	std::string_view value; // "FILE"; empty for an option that takes none
};
std::vector<OptionForm> option_forms();

// --help's text, made from the table.
std::string help_text();
extern const char* const VersionText;

} // namespace app
