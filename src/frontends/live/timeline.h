#pragma once
// Time controls over a live run: going back to a past frame, forward again, and going on from
// a past frame. As the run goes, the timeline keeps checkpoints of it every few seconds
// (frontends/live/checkpoints.h); a frame is reached again by putting the run back as it was
// at the nearest checkpoint before it, in the same machine, and running on from there with
// the keys of the run as it was watched, as fast as the host goes: the frames before it are
// passed over, and from it on the front end gets every frame as before. A frame before the
// first checkpoint, or every frame in a build that cannot keep a run, is reached by running
// the program again from power-on, loaded afresh (frontends/live/seek.h). Going on from a
// past frame drops the keys pressed after it (the scripted ones stay, at their times), so the
// saved keys hold the run as actually watched.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "frontends/live/checkpoints.h"
#include "frontends/session/session.h"
#include "machine/machine.h"

namespace frontends {

class Timeline {
public:
	// checkpoints: how many to keep and how far apart.
	Timeline(Session& session, machine::ProgramEntry program, Checkpoints checkpoints = Checkpoints());
	~Timeline();

	// Runs the program with front_end on a machine of its own until a run ends without being
	// sent elsewhere. Nothing when the session could not start (its reason printed).
	std::optional<machine::RunResult> run(machine::FrontEnd& front_end);

	// Called with every machine the timeline makes, before the program starts on it: what
	// watches a run (observers) watches each re-run from power-on too.
	void on_power_on(std::function<void(machine::Machine&)> hook) { on_power_on_ = std::move(hook); }
	// Called as each checkpoint is taken: what it returns puts the caller's state back as it
	// was then, when the run goes back to that checkpoint (an observer that gathers what it
	// sees over the run keeps a copy that way).
	void on_checkpoint(std::function<Checkpoints::PutBack()> hook) { on_checkpoint_ = std::move(hook); }

	// The machine of the last run, for the session's finish.
	machine::Machine& machine() { return *machine_; }

	// From a frame callback: the frame to show next. The frame after the one being shown
	// just comes; any other is reached from a checkpoint, or by a re-run from power-on, once
	// the callback returns. Empty when it can be done, else why not (the run then goes on as
	// it was).
	std::string go_to(machine::Machine& machine, std::uint64_t target);

	// From the callback of a frame reached by going back: the run goes on from it, the keys
	// pressed after it dropped (the run taken up again without them, back to this same
	// frame). True when that needs going back; with no key after it the run goes on as it is.
	bool go_on(machine::Machine& machine, std::uint64_t frame);

	// The furthest frame shown so far, and whether frame is before it (a past frame).
	std::uint64_t furthest() const { return furthest_; }
	bool in_the_past(std::uint64_t frame) const { return frame < furthest_; }
	// Whether the frame being handed over was just reached by going to it.
	bool arrived(std::uint64_t frame) const { return arrived_ && *arrived_ == frame; }

	// The front end hands every frame it is given here first.
	void frame(const machine::Frame& frame);

	const Checkpoints& checkpoints() const { return checkpoints_; }

private:
	class Watch;

	// Where the run goes once the front end's callback returns.
	struct Going {
		std::uint64_t target;
		std::optional<std::uint64_t> from; // the checkpoint's frame; none: from power-on
	};
	void go(machine::Machine& machine, std::uint64_t target);
	// After the front end's frame callback (or a frame passed over): goes where it was sent,
	// or keeps a checkpoint when one is due.
	void after_frame(machine::Machine& machine, std::uint64_t number);
	void take_up(machine::Machine& machine, const Checkpoints::Kept& kept, std::uint64_t target);

	Session& session_;
	machine::ProgramEntry program_;
	std::unique_ptr<machine::Machine> machine_;
	std::function<void(machine::Machine&)> on_power_on_;
	std::function<Checkpoints::PutBack()> on_checkpoint_;
	Checkpoints checkpoints_;
	std::optional<Going> going_;
	// Frames before it are passed over: the run is on its way there.
	std::optional<std::uint64_t> passing_to_;
	std::optional<std::uint64_t> arrived_;
	std::uint64_t furthest_ = 0;
	// How many keys the log held at the last frame: keys typed since invalidate checkpoints.
	std::size_t keys_seen_ = 0;
};

} // namespace frontends
