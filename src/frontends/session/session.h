#pragma once
// What a run writes, whatever shows it: it types the scripted keys, writes the trace, the
// screenshots asked for by time and by the screenshot key, the frame buffer, the recordings
// and the palettogram, ends a run past its time limit or when a signal asks, keeps the keys
// pressed, and turns the way the run ended into the process's exit status. The headless
// runner hands it every frame; a live front end's run (frontends/live/live_run.h) hands it
// the frames it shows and the host's screenshot and recording commands.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontends/outputs/file_output.h"
#include "frontends/picture/frame_copy.h"
#include "frontends/session/key_log.h"
#include "frontends/outputs/output_check.h"
#include "frontends/session/palettogram.h"
#include "frontends/session/recordings.h"
#include "frontends/session/run_settings.h"
#include "frontends/session/trace_writer.h"
#include "machine/machine.h"

namespace frontends {

class Session {
public:
	enum class Kind {
		Headless, // no person: the recording is encoded as the frames come
		Live,     // a person watches: host commands, recordings encoded in the background
	};

	// Messages go to err, one line each, starting "palette-show: ".
	Session(const RunSettings& settings, std::FILE* err, Kind kind = Kind::Headless);
	~Session();
	Session(const Session&) = delete;
	Session& operator=(const Session&) = delete;

	// Attaches the session to machine before the run: opens the trace, types the scripted
	// keys, starts --record's recording. False, with the reason printed, when an output cannot
	// be written (a live run goes on without a recording that cannot be made, saying so).
	bool start(machine::Machine& machine);

	// The run is leaving machine for a re-run from power-on (it goes back): the trace holds
	// the run up to here, where it first went back, and says so. The machine's stop that
	// follows is none of the program's, so the trace has no exit.
	void going_back(machine::Machine& machine);
	// Attaches the session to the machine of a re-run from power-on (the run went back); the
	// timeline types the keys of the run again.
	void restart(machine::Machine& machine);

	// From the front end's frame callback: the recording, the screenshots due and the time
	// limit.
	void frame(machine::Machine& machine, const machine::Frame& frame);

	// The screenshot key: a numbered PNG of the last frame handed to frame, the one on
	// screen, with the emulated time it was shown at.
	void screenshot();
	// The recording key: starts a numbered recording, or stops the one going on and writes it.
	void toggle_recording();
	// A recording is going on; the last one failed (until the next one starts).
	bool recording() const;
	bool recording_failed() const;

	// Ends the run when an end signal (SIGINT, SIGTERM, SIGHUP) came, with its status. True
	// when the run is ending that way.
	bool stop_if_signalled(machine::Machine& machine);
	// Ends the run for the end signal given, with its status.
	void stop_by_signal(machine::Machine& machine, int signal);
	// What shows the run went away (the terminal, the display): the run ends as after a
	// hang-up.
	void stop_gone(machine::Machine& machine, const std::string& what);

	// Whether a run with no keys queued past the time limit is over.
	bool past_time_limit(const machine::Machine& machine) const;

	// The time from which on the run's outputs want every frame (a front end's answer to the
	// machine): the frame for the next screenshot, and a headless recording's, are not
	// passed over; the palettogram and a live run want each one (0).
	machine::Ticks frames_wanted_from(const machine::Machine& machine) const;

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
	// The last line said, and how many have been said: a front end whose screen holds err
	// shows each new one for a while.
	const std::string& last_message() const { return last_message_; }
	std::uint64_t messages_said() const { return messages_said_; }
	// What a live front end shows over the picture for a while: the last line said, or in
	// its place a shorter one for a person (a screenshot saved, a recording started or
	// stopped), and how many notices there have been.
	const std::string& notice() const { return notice_; }
	std::uint64_t notices() const { return notices_; }
	void release_messages();
	std::FILE* err() const { return err_; }

	// After the run: why the machine ended it, if it did, and the screenshots it ended too
	// soon for.
	void report_end(const machine::RunResult& result);

	// The recordings: the one going on is written, and those being written waited for.
	// on_this_thread: no thread may start any more (the process ends right after). finish
	// does it too.
	void write_recordings(machine::Ticks end, bool on_this_thread = false);

	// Then the recordings, the trace, the frame buffer, the palettogram and the saved keys;
	// the process's exit status for result.
	int finish(machine::Machine& machine, const machine::RunResult& result);

	// Instead of finish, for a run cut short: the trace and the recording begun are dropped,
	// nothing more written.
	void abandon();

	const RunSettings& settings() const { return settings_; }

private:
	class VramKeeper;

	void write_palettogram();

	const RunSettings& settings_;
	std::FILE* err_;
	Kind kind_;
	Recordings recordings_;
	// The last frame handed over, for the screenshot key.
	FrameCopy shown_;
	bool has_shown_ = false;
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
	std::string last_message_;
	std::uint64_t messages_said_ = 0;
	std::string notice_;
	std::uint64_t notices_ = 0;
};

// The files a run with settings writes, as the command line named them, for checking before
// it starts.
std::vector<NamedOutput> outputs_of(const RunSettings& settings);

// The status of a run that ended with result, when the host failed (or not) along the way.
int exit_status_of(const machine::RunResult& result, bool host_failed);

} // namespace frontends
