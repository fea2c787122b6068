#include "frontends/headless/headless.h"

#include <unistd.h>

#include "frontends/outputs/end_signals.h"
#include "frontends/outputs/output_check.h"
#include "frontends/session/session.h"
#include "machine/exit_status.h"

namespace headless {

namespace {

class HeadlessFrontEnd : public machine::FrontEnd {
public:
	HeadlessFrontEnd(frontends::Session& session, std::FILE* out)
		: session_(session), settings_(session.settings()), out_(out)
	{
		// An output streamed into standard output (a pipe to a player, say) gets it to itself.
		for (const frontends::NamedOutput& output : frontends::outputs_of(settings_)) {
			if (frontends::names_open_file(output.path, ::fileno(out))) {
				console_to_out_ = false;
			}
		}
	}

	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		if (session_.stop_if_signalled(machine)) {
			return;
		}
		session_.frame(machine, frame);
	}

	void console(machine::Machine&, std::string_view bytes) override
	{
		if (console_to_out_) {
			// Standard output may be a pipe whose reader takes nothing.
			const frontends::OutsideWait wait;
			std::fwrite(bytes.data(), 1, bytes.size(), out_);
			std::fflush(out_);
			if (!bytes.empty()) {
				last_byte_ = bytes.back();
			}
		}
	}

	// On a terminal, the program's last line ended, so that what follows (the run's messages,
	// the shell's prompt) starts a line of its own. A file or a pipe gets the program's bytes
	// as they are.
	void end_line()
	{
		if (console_to_out_ && last_byte_ != '\n' && last_byte_ != '\0' && ::isatty(::fileno(out_)) == 1) {
			std::fputc('\n', out_);
			std::fflush(out_);
		}
	}

	machine::Ticks frames_wanted_from(machine::Machine& machine) override
	{
		return session_.frames_wanted_from(machine);
	}

	bool key_can_come(machine::Machine& machine, bool blocking) override
	{
		return !blocking && machine.now() <= settings_.max_time.value_or(frontends::DefaultMaxTime);
	}

private:
	frontends::Session& session_;
	const frontends::RunSettings& settings_;
	std::FILE* out_;
	bool console_to_out_ = true;
	char last_byte_ = '\0'; // the last byte written, or none
};

} // namespace

int run(const Options& options, const machine::ProgramEntry& program, std::FILE* out, std::FILE* err)
{
	frontends::catch_end_signals();
	frontends::RunSettings settings = options;
	if (!settings.max_time) {
		settings.max_time = frontends::DefaultMaxTime;
	}
	machine::Machine machine(settings.machine);
	frontends::Session session(settings, err);
	HeadlessFrontEnd front_end(session, out);
	machine.set_front_end(&front_end);
	if (!session.start(machine)) {
		return exit_status::HostFailure;
	}
	const machine::RunResult result = machine.run(program);
	front_end.end_line();
	session.report_end(result);
	// What is left is writing the files; a signal from now on ends that at once. One that came
	// before ended a run that did not get to make them: what was begun is dropped.
	frontends::end_at_once_on_signal();
	if (const int signal = frontends::end_signal(); signal != 0) {
		if (result.reason != machine::EndReason::Stopped) {
			session.say(std::string("ended by ") + frontends::signal_name(signal));
		}
		session.abandon();
		return frontends::status_of_signal(signal);
	}
	return session.finish(machine, result);
}

} // namespace headless
