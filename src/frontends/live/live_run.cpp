/*
 * Ties the time controls, the pacer and the host's pause and speed together behind one set of
 * calls for a front end. A frame passes through passing and then show, which notes the number and
 * time that steps, resuming and host_state work from. A key pressed during a pause is turned into
 * a host command, so both kinds of input end in command. A step or resume that moves the run sets
 * leaving_, which the front end collects through leave.
 */
#include "frontends/live/live_run.h"

#include <utility>

#include "machine/exit_status.h"

namespace frontends {

LiveRun::LiveRun(Session& session, machine::ProgramEntry program, TimeSource& time, std::int64_t max_lag_ns)
	: session_(session), controls_(session, std::move(program)), pacer_(time, max_lag_ns)
{
}

bool LiveRun::passing(machine::Machine& machine, const machine::Frame& frame)
{
	if (!controls_.passing(frame)) {
		return false;
	}
	session_.frame(machine, frame);
	return true;
}

void LiveRun::show(machine::Machine& machine, const machine::Frame& frame)
{
	session_.frame(machine, frame);
	shown_number_ = frame.number;
	shown_time_ = frame.time;
	has_shown_ = true;
}

void LiveRun::key(machine::Machine& machine, machine::KeyPress key, bool shifted)
{
	if (!host_.paused()) {
		// A word of 0 has nothing to type here, yet it still ends a pause below, as paused_key
		// answers Resume for it.
		if (key.word != 0) {
			session_.key_log().type(machine, key);
		}
		return;
	}
	const HostCommand does = paused_key(key.word, shifted);
	command(machine, does);
}

void LiveRun::command(machine::Machine& machine, HostCommand command)
{
	if (is_time_step(command)) {
		// Steps are taken from the frame on screen while paused.
		if (host_.paused() && has_shown_) {
			step(machine, command);
		}
		return;
	}
	// Read before apply can change it, so that only a real change from paused to running restarts
	// the pacing.
	const bool was_paused = host_.paused();
	if (host_.apply(command)) {
		if (command == HostCommand::FastForward) {
			// This also drops the pacer's anchor, so the new speed counts from the next frame.
			pacer_.set_speed(host_.speed());
		}
		if (was_paused && !host_.paused()) {
			// The time paused is not made up.
			pacer_.restart();
			go_on(machine);
		}
		return;
	}
	switch (command) {
	case HostCommand::Screenshot:
		session_.screenshot();
		break;
	case HostCommand::Record:
		session_.toggle_recording();
		break;
	case HostCommand::Quit:
		machine.stop(exit_status::Break, "");
		break;
	default:
		break;
	}
}

void LiveRun::step(machine::Machine& machine, HostCommand step)
{
	const TimeControls::Step taken = controls_.step(machine, shown_number_, step);
	if (!taken.refused.empty()) {
		session_.say(taken.refused);
	}
	// Kept once set: a refused step after one that moved the run, before leave is called, must not
	// cancel it.
	leaving_ = leaving_ || taken.outcome == TimeControls::Outcome::Leave;
}

void LiveRun::go_on(machine::Machine& machine)
{
	// A pause ended on a past frame: the run goes on from there, the later keys dropped.
	if (has_shown_ && controls_.go_on(machine, shown_number_) == TimeControls::Outcome::Leave) {
		leaving_ = true;
	}
}

HostState LiveRun::host_state() const
{
	HostState state{host_.paused(), host_.speed(), session_.recording(), session_.recording_failed(),
		host_.inspecting(), {}};
	if (state.paused && has_shown_ && (state.inspecting || controls_.used())) {
		state.position = controls_.position(shown_number_, shown_time_);
	}
	return state;
}

std::optional<machine::RunResult> LiveRun::run(machine::FrontEnd& front_end)
{
	std::optional<machine::RunResult> result = controls_.run(front_end);
	// Only lags beyond the pacer's limit count; pauses and speed changes take a new anchor without
	// adding to this.
	if (const int stalls = pacer_.resyncs(); stalls > 0) {
		session_.say(std::string("the run fell behind real time ") + (stalls == 1 ? "once" : std::to_string(stalls) + " times")
			+ " (this computer was too slow or too busy for it); the time lost was skipped");
	}
	return result;
}

} // namespace frontends
