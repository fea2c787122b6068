#pragma once
// palette-show's command line: every option belongs to the emulated PC and its front ends;
// the program itself takes none.

#include <string>
#include <string_view>
#include <vector>

#include "frontends/headless/headless.h"
#include "frontends/terminal/terminal.h"
#include "frontends/window/window.h"

namespace app {

enum class Action { Run, Help, Version };
enum class FrontEndChoice { Automatic, Headless, Window, Terminal };

struct Options {
	Action action = Action::Run;
	FrontEndChoice front_end = FrontEndChoice::Automatic;
	headless::Options headless;
	window::Options window;
	terminal::Options terminal;
};

struct ParseResult {
	Options options;
	std::string error; // one line for the user; empty when the command line is good
};

ParseResult parse_options(const std::vector<std::string_view>& arguments);

extern const char* const HelpText;
extern const char* const VersionText;

} // namespace app
