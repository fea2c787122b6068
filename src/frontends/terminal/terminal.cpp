#include "frontends/terminal/terminal.h"

#include <unistd.h>

#include <memory>
#include <string>

#include "frontends/outputs/end_signals.h"
#include "frontends/live/pacer.h"
#include "frontends/live/live_run.h"
#include "frontends/terminal/last_screen.h"
#include "frontends/terminal/terminal_front_end.h"
#include "frontends/terminal/terminal_session.h"
#include "machine/exit_status.h"

namespace terminal {

namespace {

void print_stats(std::FILE* err, const TerminalFrontEnd& front_end)
{
	const FrameCounts& c = front_end.counts();
	// The time from the first graphics frame to the last, and the last frame's own.
	const double seconds = c.graphics_frames == 0
		? 0.0
		: static_cast<double>(c.graphics_ns) / 1e9 + machine::to_seconds(machine::TicksPerFrame);
	// Counts the frames drawn, not all graphics frames: 630 drawn in 9 seconds give 70.0. With no
	// graphics frames the time is 0 and so is the rate, which avoids a division by zero.
	const double per_second = seconds > 0 ? static_cast<double>(c.graphics_drawn) / seconds : 0.0;
	const double per_frame = c.graphics_drawn > 0
		? static_cast<double>(c.graphics_bytes) / static_cast<double>(c.graphics_drawn)
		: 0.0;
	std::fprintf(err,
		"palette-show: stats: size=%dx%d colours=%s frames=%llu drawn=%llu bytes=%llu graphics_frames=%llu"
		" graphics_drawn=%llu graphics_seconds=%.2f graphics_fps=%.1f graphics_bytes_per_frame=%.0f"
		" step_downs=%d\n",
		front_end.size().columns, front_end.size().rows, colour_mode_name(front_end.colour_mode()),
		static_cast<unsigned long long>(c.frames), static_cast<unsigned long long>(c.drawn),
		static_cast<unsigned long long>(c.bytes), static_cast<unsigned long long>(c.graphics_frames),
		static_cast<unsigned long long>(c.graphics_drawn), seconds, per_second, per_frame, c.step_downs);
}

} // namespace

// Both ends must be a terminal, since run() opens the session on the two of them; a pipe or file
// on either gives false.
bool available()
{
	return ::isatty(STDIN_FILENO) != 0 && ::isatty(STDOUT_FILENO) != 0;
}

int run(const frontends::RunSettings& settings, const Options& options, const machine::ProgramEntry& program,
	std::FILE* err)
{
	std::string error;
	std::unique_ptr<TerminalSession> session = TerminalSession::open(STDIN_FILENO, STDOUT_FILENO, error);
	if (!session) {
		std::fprintf(err, "palette-show: cannot show the PC in this terminal: %s; --headless runs without one\n",
			error.c_str());
		return exit_status::Usage;
	}
	// Neither terminfo nor tmux's answer goes through the terminal: asking in raw mode is fine.
	const ColourMode mode = choose_colour_mode(gather_colour_facts(options.colours));
	frontends::Session host(settings, err, frontends::Session::Kind::Live);
	frontends::SteadyTimeSource time;
	frontends::LiveRun live(host, program, time, TerminalFrontEnd::MaxLagNs);
	TerminalFrontEnd front_end(*session, live, options, mode, time);
	host.hold_messages();
	const std::optional<machine::RunResult> run = live.run(front_end);
	if (!run) {
		session.reset();
		host.release_messages();
		return exit_status::HostFailure;
	}
	const machine::RunResult& result = *run;
	machine::Machine& machine = live.machine();
	const bool hung_up = session->hung_up();
	session.reset();
	// Only files are left to write: a signal now removes their temporaries and ends the
	// process at once.
	frontends::catch_end_signals();
	frontends::end_at_once_on_signal();
	// The program's last text screen stays in the terminal, as DOS leaves it.
	if (machine.vga().mode == machine::VideoMode::Text && !hung_up) {
		const std::string lines = last_screen_lines(machine.vga().text, machine.vga().cursor);
		std::fwrite(lines.data(), 1, lines.size(), stdout);
		std::fflush(stdout);
	}
	host.release_messages();

	host.report_end(result);
	if (options.stats) {
		print_stats(err, front_end);
	}
	return host.finish(machine, result);
}

} // namespace terminal
