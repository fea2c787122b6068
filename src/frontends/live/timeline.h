#pragma once
// Time controls over a live run: going back to a past frame, forward again, and going on from
// a past frame. A frame is reached by running the program again from power-on, loaded
// afresh, with the keys of the run as it was watched (frontends/live/seek.h), as fast as
// the host goes; the frames before it are passed over, and from it on the front end gets
// every frame as before. Going on from a past frame drops the keys pressed after it (the
// scripted ones stay, at their times), so the saved keys hold the run as actually watched.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "frontends/session/session.h"
#include "machine/machine.h"

namespace frontends {

class Timeline {
public:
	Timeline(Session& session, machine::ProgramEntry program);

	// Runs the program with front_end on a machine of its own, from power-on again each time
	// the front end goes to another frame, until a run ends without being sent elsewhere.
	// Nothing when the session could not start (its reason printed).
	std::optional<machine::RunResult> run(machine::FrontEnd& front_end);

	// Called with every machine the timeline makes, before the program starts on it: what
	// watches a run (observers) watches each re-run from power-on too.
	void on_power_on(std::function<void(machine::Machine&)> hook) { on_power_on_ = std::move(hook); }

	// The machine of the last run, for the session's finish.
	machine::Machine& machine() { return *machine_; }

	// From a frame callback: the frame to show next. The frame after the one being shown
	// just comes; any other is reached by a re-run, which starts when the callback returns.
	// Empty when it can be done, else why not (the run then goes on as it was).
	std::string go_to(machine::Machine& machine, std::uint64_t target);

	// From the callback of a frame reached by going back: the run goes on from it, the keys
	// pressed after it dropped (a re-run without them, back to this same frame). True when
	// that needs the re-run; with no key after it the run goes on as it is.
	bool go_on(machine::Machine& machine, std::uint64_t frame);

	// The furthest frame shown so far, and whether frame is before it (a past frame).
	std::uint64_t furthest() const { return furthest_; }
	bool in_the_past(std::uint64_t frame) const { return frame < furthest_; }
	// Whether the frame being handed over was just reached by going to it.
	bool arrived(std::uint64_t frame) const { return arrived_ && *arrived_ == frame; }

	// The front end hands every frame it is given here first.
	void frame(const machine::Frame& frame);

private:
	Session& session_;
	machine::ProgramEntry program_;
	std::unique_ptr<machine::Machine> machine_;
	std::function<void(machine::Machine&)> on_power_on_;
	std::optional<std::uint64_t> target_;
	std::optional<std::uint64_t> arrived_;
	std::uint64_t furthest_ = 0;
};

} // namespace frontends
