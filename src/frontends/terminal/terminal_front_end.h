#pragma once
// The front end that drives the machine from a terminal. At every frame: act on the signals
// that came (end, suspend, resize), keep emulated time in step with real time, type the keys
// that were pressed, and draw the frame, or skip it when it is already late. A frame is
// skipped before it is encoded, so what is sent is always a change from what was last sent,
// and each frame goes out in one write: a slow terminal gets fewer frames, never a slower show.
// The terminal's own keys (host_keys.h) never reach the PC: they are the live run's commands
// (pause, fast forward, screenshot, recording; while paused the frame stays and the terminal
// is still read) and show the inspector's grid of registers; every other key goes to the run,
// which, paused, steps through it with the time controls' keys as in the window (Left and
// Right a frame, with Shift a second, Home to the start of the phase). A status line says what
// they did where a row is spare.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "frontends/picture/inspector.h"
#include "frontends/live/live_run.h"
#include "frontends/live/pacer.h"
#include "frontends/live/flash_limit.h"
#include "frontends/live/host_notices.h"
#include "frontends/terminal/screen_plan.h"
#include "frontends/terminal/colours.h"
#include "frontends/terminal/host_keys.h"
#include "frontends/terminal/input_decoder.h"
#include "frontends/terminal/picture.h"
#include "frontends/terminal/status_line.h"
#include "frontends/terminal/screen_encoder.h"
#include "frontends/terminal/terminal.h"
#include "frontends/terminal/terminal_session.h"
#include "machine/front_end.h"

namespace terminal {

// Watches how many graphics frames get through in 24-bit colour: too few over a window of
// real time, and the front end steps down to 256 colours, which send far fewer bytes.
class FrameRateWatch {
public:
	static constexpr std::int64_t WindowNs = 2'000'000'000;
	static constexpr int MinimumPerSecond = 40;

	// A graphics frame was due at real time now_ns, and was drawn or skipped. True when the
	// window it closes drew too few.
	bool too_slow(bool drawn, std::int64_t now_ns);
	// Graphics stopped (a text screen): the next window starts afresh.
	void restart() { started_ = false; }

private:
	bool started_ = false;
	std::int64_t start_ns_ = 0;
	int drawn_ = 0;
};

struct FrameCounts {
	std::uint64_t frames = 0;
	std::uint64_t drawn = 0;
	std::uint64_t bytes = 0;
	std::uint64_t graphics_frames = 0;
	std::uint64_t graphics_drawn = 0;
	std::uint64_t graphics_bytes = 0;
	std::int64_t graphics_ns = 0; // real time spent showing graphics
	int step_downs = 0;
};

class TerminalFrontEnd : public machine::FrontEnd {
public:
	// The pacer starts afresh only after a stall longer than this; a terminal that is slow for
	// a while is caught up with by skipping frames.
	static constexpr std::int64_t MaxLagNs = 500'000'000;

	// live paces with MaxLagNs on time.
	TerminalFrontEnd(TerminalSession& session, frontends::LiveRun& live, const Options& options, ColourMode mode,
		frontends::TimeSource& time);

	void frame(machine::Machine& machine, const machine::Frame& frame) override;
	bool key_can_come(machine::Machine& /*machine*/, bool /*blocking*/) override { return true; }


	const FrameCounts& counts() const { return counts_; }
	ColourMode colour_mode() const { return mode_; }
	Size size() const { return size_; }

private:
	// False when the run is ending.
	bool handle_signals(machine::Machine& machine);
	void read_keys(machine::Machine& machine);
	void act_on(machine::Machine& machine, HostKey key);
	void command(machine::Machine& machine, frontends::HostCommand command);
	// Waits, paused, for the pause to end, the run to end, or the terminal to go.
	void stay_paused(machine::Machine& machine, const machine::Frame& frame);
	// What the status line says of the host and the run; notes when a new message came.
	StatusFacts status(const machine::Frame& frame);
	void suspend();
	void draw(const machine::Frame& frame);
	// The help of the host keys at the picture's middle, the warning and the hint at its bottom.
	void draw_overlay(const ScreenPlan& plan, const machine::Frame& frame);
	double seconds_now() { return static_cast<double>(time_.now()) / 1e9; }
	void count(const machine::Frame& frame, bool drawn, std::size_t bytes);

	TerminalSession& session_;
	frontends::LiveRun& live_;
	const Options& options_;
	ColourMode mode_;
	frontends::TimeSource& time_;
	InputDecoder decoder_;
	PictureBuilder builder_;
	ScreenEncoder encoder_;
	FrameRateWatch watch_;
	Size size_;
	bool redraw_ = true;
	bool ending_ = false;
	std::vector<Cell> cells_;
	std::string out_;
	FrameCounts counts_;
	std::int64_t last_graphics_ns_ = -1;
	frontends::WriteWatch writes_;
	// A step or going on needs a re-run: the frame callback returns at once.
	bool leaving_ = false;
	// Keys read but not yet acted on: those after one that sent the run elsewhere.
	struct ReadKey {
		machine::KeyPress key;
		bool shifted = false;
	};
	std::deque<ReadKey> keys_;
	bool inspector_ = false;
	// A host key changed what the screen shows since it was last drawn.
	bool changed_ = false;
	std::uint64_t messages_seen_ = 0;
	std::int64_t message_until_ns_ = 0;
	// The status line as last drawn, to redraw a paused frame when it changes.
	std::string shown_status_;
	frontends::HostNotices notices_{frontends::KeySet::Terminal};
	std::vector<std::string> shown_notices_; // as last drawn
	std::vector<std::string> shown_overlay_; // and with the host's message
	frontends::FlashLimit flash_limit_;
};

} // namespace terminal
