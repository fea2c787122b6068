#pragma once
// The part of a run every front end shares: it types the scripted keys, writes the trace,
// the screenshots asked for by time, the frame buffer and the palettogram, ends a run past its time limit,
// keeps the keys pressed, and turns the way the run ended into the process's exit status.
// A front end presents frames and reports key presses; it calls the session from its frame
// callback and hands it the run's result at the end.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frontends/common/file_output.h"
#include "frontends/common/key_log.h"
#include "frontends/common/output_check.h"
#include "frontends/common/palettogram.h"
#include "frontends/common/run_settings.h"
#include "frontends/common/trace_writer.h"
#include "machine/machine.h"

namespace frontends {

class Session {
public:
	// Messages go to err, one line each, starting "palette-show: ".
	Session(const RunSettings& settings, std::FILE* err);
	~Session();
	Session(const Session&) = delete;
	Session& operator=(const Session&) = delete;

	// Attaches the session to machine before the run: opens the trace, types the scripted
	// keys. False, with the reason printed, when an output cannot be written.
	bool start(machine::Machine& machine);

	// Attaches the session to the machine of a re-run from power-on (the run went back): types
	// every key of the run again at its time. The trace holds the run up to where it first
	// went back, and says so.
	void restart(machine::Machine& machine);

	// From the front end's frame callback: the screenshots due and the time limit.
	void frame(machine::Machine& machine, const machine::Frame& frame);

	// Whether a run with no keys queued past the time limit is over.
	bool past_time_limit(const machine::Machine& machine) const;

	// Live key presses go through here, so the saved keys replay the run.
	KeyLog& key_log() { return key_log_; }

	// A failure of the host's own: printed, and the run's status becomes 1 if the program
	// ended its own way.
	void fail(const std::string& message);
	bool failed() const { return failed_; }
	// A line for err, starting "palette-show: ".
	void say(const std::string& message);
	// While the front end owns the screen err is on (a terminal), lines are kept until
	// release_messages.
	void hold_messages() { holding_ = true; }
	void release_messages();
	std::FILE* err() const { return err_; }

	// After the run: why the machine ended it, if it did, and the screenshots it ended too
	// soon for.
	void report_end(const machine::RunResult& result);

	// Then the trace, the frame buffer, the palettogram and the saved keys; the process's
	// exit status for result.
	int finish(machine::Machine& machine, const machine::RunResult& result);

	// Instead of finish, for a run cut short: the trace begun is dropped, nothing more written.
	void abandon();

	const RunSettings& settings() const { return settings_; }

private:
	class VramKeeper;

	void write_palettogram();

	const RunSettings& settings_;
	std::FILE* err_;
	std::vector<Screenshot> shots_;
	std::size_t next_shot_ = 0;
	OutputFile trace_file_;
	std::unique_ptr<TraceWriter> trace_;
	std::unique_ptr<VramKeeper> vram_;
	std::unique_ptr<Palettogram> palettogram_;
	KeyLog key_log_;
	bool failed_ = false;
	machine::Ticks last_frame_time_ = 0;
	bool trace_ended_ = false;
	bool holding_ = false;
	std::vector<std::string> held_;
};

// The files a run with settings writes, as the command line named them, for checking before
// it starts.
std::vector<NamedOutput> outputs_of(const RunSettings& settings);

// The status of a run that ended with result, when the host failed (or not) along the way.
int exit_status_of(const machine::RunResult& result, bool host_failed);

} // namespace frontends
