#pragma once
// The time controls a person uses on a live run: one frame forward or back, one second
// forward or back, and to the start of the phase on screen, while the run is paused; and
// going on from where they are when the pause ends. Built on the timeline: a frame behind
// the one shown is reached by taking the run up again from the nearest checkpoint before it,
// with the keys of the run, as fast as the host goes; a frame ahead by letting the run go on to
// it without showing or waiting for the frames on the way. Going on from a past frame drops
// the keys pressed after it.
//
// Where the run goes and how it gets there, for the live run (frontends/live/live_run.h),
// which alone asks: it runs the machine through run(), hands every frame to passing() first,
// and, while paused, takes the person's steps with step(): a step that moves returns Leave,
// and the front end then returns from its frame callback at once; the target frame is the
// next one it shows, still paused. Frames passed over on the way forward are still the
// session's (the screenshots by time, the palettogram) but are neither shown nor paced.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/live/host_controls.h"
#include "frontends/live/phases.h"
#include "frontends/live/time_steps.h"
#include "frontends/session/session.h"
#include "frontends/live/timeline.h"
#include "machine/machine.h"

namespace frontends {

class TimeControls {
public:
	TimeControls(Session& session, machine::ProgramEntry program);

	// Watches every machine of the run, each re-run's from power-on too.
	void observe(machine::Observer& observer) { observers_.push_back(&observer); }

	// Runs the program with front_end until it ends (frontends/live/timeline.h).
	std::optional<machine::RunResult> run(machine::FrontEnd& front_end);
	machine::Machine& machine() { return timeline_.machine(); }

	// First in the front end's frame callback. True for a frame passed over on the way to a
	// step's target ahead: the front end gives it to the session and returns.
	bool passing(const machine::Frame& frame);

	enum class Outcome {
		Stay,  // nothing to do (already there), or refused: the frame stays on screen
		Leave, // under way: return from the frame callback; the target comes next
	};
	struct Step {
		Outcome outcome = Outcome::Stay;
		std::string refused; // why a step could not be taken
	};
	// From the callback of frame shown, paused: takes step.
	Step step(machine::Machine& machine, std::uint64_t shown, HostCommand step);

	// From the callback of frame shown as the pause ends: a past frame goes on as the run
	// from now on, the keys pressed after it dropped. Leave when that needs a re-run.
	Outcome go_on(machine::Machine& machine, std::uint64_t shown);

	// Where the run is, e.g. "frame 312  4.457 s", and "  (past)" for a frame before the
	// furthest one shown.
	std::string position(const machine::Frame& frame) const { return position(frame.number, frame.time); }
	std::string position(std::uint64_t number, machine::Ticks time) const;

	// Whether a step has been taken in this run.
	bool used() const { return used_; }
	const Timeline& timeline() const { return timeline_; }
	const PhaseLog& phases() const { return phases_; }

private:
	Timeline timeline_;
	PhaseLog phases_;
	std::vector<machine::Observer*> observers_;
	std::optional<std::uint64_t> ahead_; // the target of a step forward, while frames pass
	bool used_ = false;
};

} // namespace frontends
