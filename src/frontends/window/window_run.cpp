// A run in the desktop window: the session, the window's front end and the machine put
// together, and what is still written when the display goes away mid-run; and the window
// module's entry, which the program finds by name when it opens a window.

#include "frontends/window/window_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "frontends/outputs/end_signals.h"
#include "frontends/session/session.h"
#include "frontends/live/live_run.h"
#include "frontends/window/window_front_end.h"
#include "machine/exit_status.h"

namespace window {

namespace {

// The window whose run is going on, with its session and machine, for the display's going away.
struct Running {
	WindowFrontEnd* front_end;
	frontends::Session* session;
	frontends::LiveRun* live;
};
std::optional<Running> running;

// When the display goes away (its server ended, the connection cut), the X library ends the
// process with exit() from inside whatever call found out. What the run made is the user's:
// the recording so far, the trace and the keys pressed are still written, without touching the
// display, and the process ends as after a hang-up.
void finish_without_display()
{
	if (!running) {
		return;
	}
	const Running run = *std::exchange(running, std::nullopt);
	run.session->say("the display went away");
	run.front_end->lose_display();
	// No thread of its own: the process ends as soon as this returns.
	machine::Machine& machine = run.live->machine();
	run.session->write_recordings(machine.now(), true);
	machine::RunResult result;
	result.status = exit_status::HungUp;
	result.reason = machine::EndReason::Stopped;
	result.time = machine.now();
	run.session->finish(machine, result);
	std::fflush(stdout);
	std::fflush(stderr);
	::_exit(exit_status::HungUp);
}

} // namespace

Outcome run_window(const frontends::RunSettings& settings, const Options& options, const machine::ProgramEntry& program)
{
	Outcome outcome;
	frontends::Session session(settings, stderr, frontends::Session::Kind::Live);
	// The run goes through the time controls: going back runs it again from power-on.
	frontends::SteadyTimeSource time;
	frontends::LiveRun live(session, program, time);
	WindowFrontEnd front_end(live, options);
	outcome.error = front_end.open(outcome.library_messages);
	if (!outcome.error.empty()) {
		outcome.display_unreachable = front_end.display_unreachable();
		return outcome;
	}
	outcome.started = true;
	frontends::catch_end_signals();
	static const bool hooked = std::atexit(finish_without_display) == 0;
	(void)hooked;
	running = Running{&front_end, &session, &live};
	const std::optional<machine::RunResult> result = live.run(front_end);
	running.reset();
	if (!result) {
		outcome.status = exit_status::HostFailure;
		return outcome;
	}
	session.report_end(*result);
	outcome.status = session.finish(live.machine(), *result);
	return outcome;
}

} // namespace window

extern "C" void palette_show_window_run(const frontends::RunSettings& settings, const window::Options& options,
	const machine::ProgramEntry& program, window::Outcome& outcome)
{
	outcome = window::run_window(settings, options, program);
}
