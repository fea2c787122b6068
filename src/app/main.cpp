// palette-show: the emulated PC with a front end, running the palette show.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "app/outputs.h"
#include "frontends/text/escaped.h"
#include "frontends/outputs/output_check.h"
#include "frontends/headless/headless.h"
#include "frontends/terminal/terminal.h"
#include "frontends/window/window.h"
#include "machine/exit_status.h"
#include "show/main.h"

namespace {

// A standard stream closed by whoever started us is opened on /dev/null, so that it stays
// taken: otherwise the first file opened (the trace, a recording, the display's connection)
// gets its descriptor, and the console text or a message is written into that file.
void fill_closed_standard_streams()
{
	for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
		if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
			continue;
		}
		// Takes the lowest free descriptor, fd itself, as those below it are open by now.
		::open("/dev/null", O_RDWR);
	}
}

// A command line that cannot run as given: nothing has run.
int usage_error(const std::string& message)
{
	std::fprintf(stderr, "palette-show: %s\n", message.c_str());
	return exit_status::Usage;
}

int run_terminal(const app::Options& options)
{
	if (const std::string error = app::check_front_end(options, app::FrontEndChoice::Terminal); !error.empty()) {
		return usage_error(error);
	}
	// The terminal shows the PC on standard output: a file written into it would be drawn over
	// the picture, and the picture over the file.
	for (const frontends::NamedOutput& output : app::outputs(options)) {
		if (!output.folder && frontends::names_terminal(output.path, STDOUT_FILENO)) {
			return usage_error(frontends::escaped(output.option) + " names the terminal the PC is shown on");
		}
	}
	return terminal::run(options.run, options.terminal, show::main, stderr);
}

} // namespace

int main(int argc, char** argv)
{
	fill_closed_standard_streams();
	// The console texts are a copy for whoever reads standard output; a reader that goes away
	// must not end the emulated PC's run.
	std::signal(SIGPIPE, SIG_IGN);
	// A file size limit makes a write fail like a full disk, with a message and nothing left
	// behind, instead of ending the process.
	std::signal(SIGXFSZ, SIG_IGN);

	const std::vector<std::string_view> arguments(argv + 1, argv + argc);
	const app::ParseResult parsed = app::parse_options(arguments);
	if (!parsed.error.empty()) {
		return usage_error(parsed.error);
	}
	const app::Options& options = parsed.options;
	switch (options.action) {
	case app::Action::Help:
		std::fputs(app::help_text().c_str(), stdout);
		return 0;
	case app::Action::Version:
		std::fputs(app::VersionText, stdout);
		return 0;
	case app::Action::Run:
		break;
	}
	// Every file the run will write can be made, before anything runs or any file changes.
	if (const std::string problem = frontends::check_outputs(app::outputs(options)); !problem.empty()) {
		return usage_error(problem);
	}
	if (options.front_end == app::FrontEndChoice::Headless) {
		return headless::run(options.run, show::main, stdout, stderr);
	}
	if (options.front_end == app::FrontEndChoice::Terminal) {
		return run_terminal(options);
	}

	// The window when asked for, or when there is a display.
	std::string why_not;
	std::string library_messages;
	if (options.front_end == app::FrontEndChoice::Window || window::display_available()) {
		if (const std::string error = app::check_front_end(options, app::FrontEndChoice::Window); !error.empty()) {
			return usage_error(error);
		}
		const window::Outcome outcome = window::run(options.run, options.window, show::main);
		if (outcome.started) {
			return outcome.status;
		}
		why_not = outcome.error;
		library_messages = outcome.library_messages;
		if (options.front_end == app::FrontEndChoice::Window) {
			if (outcome.display_unreachable) {
				return usage_error(why_not);
			}
			std::fputs(library_messages.c_str(), stderr);
			return usage_error(why_not + "; --headless runs without one");
		}
	} else {
		why_not = "no display to open a window on";
	}

	// No window: this terminal, when standard input and output are one. What the libraries
	// said while the window failed stays off its screen.
	if (terminal::available()) {
		return run_terminal(options);
	}
	std::fputs(library_messages.c_str(), stderr);
	return usage_error(why_not + "; --headless runs without one");
}
