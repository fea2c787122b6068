#pragma once
// What a live front end shows over the picture of the host's doings, in real time: a short
// notice for a few seconds when a host key did something (a pause, fast forward, a step, a
// screenshot saved, a recording started or stopped, a line the session said), the warning
// of flashing colours until the graphics start, the hint "F1: keys" in the first seconds of
// a run, and whether the help of the host keys is shown. Pure: the front end hands it the
// time and what happened, and draws its lines.

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/live/host_controls.h"
#include "frontends/session/host_help.h"

namespace frontends {

// How long the hint "F1: keys" shows from the start of a run.
constexpr double KeyHintSeconds = 6.0;

class HostNotices {
public:
	explicit HostNotices(KeySet keys) : keys_(keys) {}

	// The run starts at now (seconds of real time): the warning and the hint show.
	void start(double now);
	// The graphics began: the warning goes.
	void graphics_began() { warning_ = false; }
	// The host's state as it is now: a change of the pause, the speed or the position
	// while paused shows a notice.
	void state(const HostState& state, double now);
	// The session's notices (Session::notice, Session::notices): a new one shows.
	void said(std::uint64_t serial, const std::string& text, double now);
	// A notice of the front end's own.
	void show(const std::string& text, double now);

	void toggle_help() { help_ = !help_; }
	bool help() const { return help_; }

	// The lines to show at now, top to bottom: the warning, the notice, the hint.
	std::vector<std::string> lines(double now) const;

private:
	KeySet keys_;
	HostState shown_;
	std::uint64_t serial_ = 0;
	std::string notice_;
	double notice_until_ = 0;
	double hint_until_ = 0;
	bool warning_ = false;
	bool help_ = false;
};

} // namespace frontends
