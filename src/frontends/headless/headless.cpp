#include "frontends/headless/headless.h"

#include <unistd.h>

#include <optional>

#include "frontends/common/end_signals.h"
#include "frontends/common/escaped.h"
#include "frontends/common/output_check.h"
#include "frontends/common/seconds.h"
#include "frontends/common/session.h"
#include "frontends/record/progress.h"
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
		if (const int signal = frontends::end_signal(); signal != 0) {
			machine.stop(exit_status::of_signal(signal), std::string("ended by ") + frontends::signal_name(signal));
			return;
		}
		if (recorder_) {
			recorder_->frame(frame);
			if (progress_->due() && !recorder_->complete(frame.time)) {
				progress_->update("recording " + frontends::escaped(settings_.record.path) + ": " + frontends::format_seconds(frame.time)
					+ " s of the run");
			}
		}
		session_.frame(machine, frame);
	}

	void console(machine::Machine&, std::string_view bytes) override
	{
		if (console_to_out_) {
			std::fwrite(bytes.data(), 1, bytes.size(), out_);
			std::fflush(out_);
		}
	}

	bool key_can_come(machine::Machine& machine, bool blocking) override
	{
		return !blocking && machine.now() <= settings_.max_time.value_or(frontends::DefaultMaxTime);
	}

	// Starts the recording --record asks for; false when its file cannot be written.
	bool start_recording()
	{
		recorder_.emplace(settings_.record);
		progress_.emplace(session_.err(), ::isatty(::fileno(session_.err())) != 0);
		if (const std::string error = recorder_->open(); !error.empty()) {
			session_.fail(error);
			recorder_.reset();
			return false;
		}
		return true;
	}

	// What was being recorded is dropped.
	void drop_recording() { recorder_.reset(); }

	// Encodes what was recorded and writes the file.
	void finish_recording(machine::Ticks end)
	{
		if (!recorder_) {
			return;
		}
		const std::string path = frontends::escaped(settings_.record.path);
		if (recorder_->clip().empty()) {
			session_.fail("nothing recorded to " + path + ": the run ended at " + frontends::format_seconds(end)
				+ " s, before --record-from " + frontends::format_seconds(settings_.record.from) + " s");
			return;
		}
		const std::string error = recorder_->finish([&](std::uint64_t done, std::uint64_t total) {
			if (progress_->due()) {
				progress_->update("writing " + path + ": " + std::to_string(done * 100 / total) + "%");
			}
		});
		progress_->finish(error.empty() ? "writing " + path + ": 100%" : "");
		if (!error.empty()) {
			session_.fail(error);
		} else {
			session_.say(recorder_->summary());
		}
	}

private:
	frontends::Session& session_;
	const frontends::RunSettings& settings_;
	std::FILE* out_;
	bool console_to_out_ = true;
	std::optional<record::Recorder> recorder_;
	std::optional<record::Progress> progress_;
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
	if (!settings.record.path.empty() && !front_end.start_recording()) {
		return exit_status::HostFailure;
	}
	const machine::RunResult result = machine.run(program);
	session.report_end(result);
	// What is left is writing the files; a signal from now on ends that at once. One that came
	// before ended a run that did not get to make them: what was begun is dropped.
	frontends::end_at_once_on_signal();
	if (const int signal = frontends::end_signal(); signal != 0) {
		if (result.reason != machine::EndReason::Stopped) {
			session.say(std::string("ended by ") + frontends::signal_name(signal));
		}
		front_end.drop_recording();
		session.abandon();
		return exit_status::of_signal(signal);
	}
	front_end.finish_recording(result.time);
	return session.finish(machine, result);
}

} // namespace headless
