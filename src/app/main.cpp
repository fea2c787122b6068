// palette-show: the emulated PC with a front end, running the palette show.

#include <cstdio>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "frontends/headless/headless.h"
#include "show/main.h"

namespace {
constexpr int StatusUsage = 2;
}

int main(int argc, char** argv)
{
	const std::vector<std::string_view> arguments(argv + 1, argv + argc);
	const app::ParseResult parsed = app::parse_options(arguments);
	if (!parsed.error.empty()) {
		std::fprintf(stderr, "palette-show: %s\n", parsed.error.c_str());
		return StatusUsage;
	}
	const app::Options& options = parsed.options;
	switch (options.action) {
	case app::Action::Help:
		std::fputs(app::HelpText, stdout);
		return 0;
	case app::Action::Version:
		std::fputs(app::VersionText, stdout);
		return 0;
	case app::Action::Run:
		break;
	}
	if (options.front_end != app::FrontEndChoice::Headless) {
		std::fprintf(stderr, "palette-show: no window or terminal front end in this build; run with --headless\n");
		return StatusUsage;
	}
	return headless::run(options.headless, show::main, stdout, stderr);
}
