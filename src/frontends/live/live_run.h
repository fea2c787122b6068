#pragma once
// A run a person watches and steers, the same under the window and the terminal: it runs
// the program through the time controls (going back takes it up again from a checkpoint), paces
// emulated time to real time, keeps the host's pause, fast forward and inspector, carries
// out the host's commands, and decides what a key meant for the PC does while the PC is
// paused. The session records what the run writes. A front end maps its own events to a PC
// key or a host command, hands them here, and draws the frames it is told to show. (The
// page's module, whose runs are each a fresh instance, decides by the same rules in
// frontends/web/page_front_end.)
//
// In the front end's frame callback:
//   if (live.passing(machine, frame)) return;   // on the way to a step's target ahead
//   live.pace(frame);                           // real time catches up with the frame
//   live.show(machine, frame);                  // the frame on screen: the session's
//   ... live.key(...), live.command(...) for the events that came ...
//   if (live.leave()) return;                   // a step or going on: the run goes elsewhere
// and, while live.paused(), it keeps the frame on screen and goes on taking events.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "frontends/live/host_controls.h"
#include "frontends/live/pacer.h"
#include "frontends/session/session.h"
#include "frontends/live/time_controls.h"
#include "machine/machine.h"

namespace frontends {

class LiveRun {
public:
	// max_lag_ns: as the pacer takes it.
	LiveRun(Session& session, machine::ProgramEntry program, TimeSource& time,
		std::int64_t max_lag_ns = 100'000'000);

	// Watches every machine of the run, each re-run's from power-on too.
	void observe(machine::Observer& observer) { controls_.observe(observer); }

	// Runs the program with front_end until it ends. Nothing when the session could not start
	// (its reason printed). A run that fell behind real time (the host too slow or too busy
	// for it) says so at the end: the time it lost was given up, not caught up.
	std::optional<machine::RunResult> run(machine::FrontEnd& front_end);
	// The machine of the last run, for the session's finish.
	machine::Machine& machine() { return controls_.machine(); }

	// First in the frame callback. True for a frame passed over on the way to a step's target
	// ahead: it has gone to the session, and the front end returns.
	bool passing(machine::Machine& machine, const machine::Frame& frame);

	// Sleeps until real time reaches the frame's emulated time, at the run's speed. False when
	// the frame is already more than a frame late: the front end may skip drawing it.
	bool pace(const machine::Frame& frame) { return pacer_.wait_until(frame.time); }
	// The pause ended, or the front end stalled: the pacing takes up the schedule afresh.
	void restart_pacing() { pacer_.restart(); }

	// The frame on screen: it goes to the session (the recording, the screenshots by time,
	// the palettogram), and the time controls step from it. Once a frame.
	void show(machine::Machine& machine, const machine::Frame& frame);

	// A key meant for the PC. Running, it is typed. Paused, it goes no further: the time
	// controls' keys step (shifted: Shift was held, which the grey keys' words do not show),
	// any other key ends the pause. A word of 0 (a key whose word is not known) only ends a
	// pause.
	void key(machine::Machine& machine, machine::KeyPress key, bool shifted = false);

	// A host command: pause, resume, fast forward, the inspector, a screenshot of the frame on
	// screen, a recording, quit, and while paused the steps of the time controls. Ending a
	// pause on a past frame goes on from there, the keys pressed after it dropped.
	void command(machine::Machine& machine, HostCommand command);

	// True once after a key or a command sent the run to another frame (a step, or going on
	// from a past frame): the front end returns from its frame callback at once, and what it
	// has not handled yet waits for the frame that comes next.
	bool leave() { return std::exchange(leaving_, false); }

	bool paused() const { return host_.paused(); }
	int speed() const { return host_.speed(); }
	bool inspecting() const { return host_.inspecting(); }
	void set_inspecting(bool on) { host_.set_inspecting(on); }

	// What the front end shows of the host; it changes with commands and as recordings end.
	HostState host_state() const;
	// Where the run is, e.g. "frame 312  4.457 s", and "  (past)" for a frame before the
	// furthest one shown.
	std::string position(const machine::Frame& frame) const { return controls_.position(frame); }
	// Whether frame comes before the furthest one shown.
	bool in_the_past(std::uint64_t frame) const { return controls_.timeline().in_the_past(frame); }
	const PhaseLog& phases() const { return controls_.phases(); }

	Session& session() { return session_; }

private:
	// Where the run goes, and how: a step from the frame on screen, or going on from it.
	void step(machine::Machine& machine, HostCommand step);
	void go_on(machine::Machine& machine);

	Session& session_;
	TimeControls controls_;
	HostControls host_;
	Pacer pacer_;
	std::uint64_t shown_number_ = 0;
	machine::Ticks shown_time_ = 0;
	bool has_shown_ = false;
	bool leaving_ = false;
};

} // namespace frontends
