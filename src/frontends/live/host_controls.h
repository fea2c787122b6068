#pragma once
// The host's own commands: what a front end takes from its keys (or buttons) for itself and
// never types into the PC, and the state they leave, which the front end shows. The set grows
// with the host's features; a front end maps its keys to them and the session carries them out.

#include <string>

namespace frontends {

enum class HostCommand {
	Pause,       // pauses the PC, or lets a paused PC go on
	Resume,      // lets a paused PC go on: a key meant for the PC, or the page's go-on
	FastForward, // runs the PC FastForwardTimes as fast as real time, or at real time again
	Screenshot,  // saves the picture on screen, with the emulated time it was shown at
	Record,      // starts a recording, or stops the one going on and writes it
	Quit,        // ends the run as a break does (the window was closed)
	Inspect,     // shows or hides the inspector
	// The time controls, while paused: a frame or a second back or forward, the start of the
	// phase on screen (frontends/live/time_controls.h).
	FrameBack,
	FrameForward,
	SecondBack,
	SecondForward,
	PhaseStart,
};

// How much faster than real time fast forward runs the PC.
constexpr int FastForwardTimes = 4;

// What a front end shows of the host: in the window's title, on the page, on the terminal's
// status line.
struct HostState {
	bool paused = false;
	int speed = 1;                 // 1, or FastForwardTimes
	bool recording = false;        // a recording is going on
	bool recording_failed = false; // the last recording failed: until the next one starts
	bool inspecting = false;       // the inspector is shown
	// Where the run is while paused with the inspector shown or the time controls used, e.g.
	// "frame 312  4.457 s  (past)"; else empty.
	std::string position;
	friend bool operator==(const HostState&, const HostState&) = default;
};

// " (paused)", " (fast forward)", then " (recording)" or " (recording failed)": those that
// apply, in that order, for a title or a status line.
std::string state_words(const HostState& state);

// Pause and fast forward: the commands that change only how the front end paces the PC. The
// pause holds until Pause again or Resume; every other command leaves it as it is.
class HostControls {
public:
	// Carries out Pause, Resume, FastForward or Inspect; false for every other command.
	bool apply(HostCommand command);

	bool paused() const { return paused_; }
	int speed() const { return speed_; }
	bool inspecting() const { return inspecting_; }
	// The inspector shown from the start (--inspect).
	void set_inspecting(bool on) { inspecting_ = on; }

private:
	bool paused_ = false;
	int speed_ = 1;
	bool inspecting_ = false;
};

} // namespace frontends
