#pragma once
// The front end that drives the machine from a terminal. At every frame: act on the signals
// that came (end, suspend, resize), keep emulated time in step with real time, type the keys
// that were pressed, and draw the frame, or skip it when it is already late. A frame is
// skipped before it is encoded, so what is sent is always a change from what was last sent,
// and each frame goes out in one write: a slow terminal gets fewer frames, never a slower show.

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/common/key_log.h"
#include "frontends/common/session.h"
#include "frontends/common/pacer.h"
#include "frontends/terminal/colours.h"
#include "frontends/terminal/input_decoder.h"
#include "frontends/terminal/picture.h"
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
	TerminalFrontEnd(TerminalSession& session, frontends::Session& host, const Options& options, ColourMode mode,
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
	void suspend();
	void draw(const machine::Frame& frame);
	void count(const machine::Frame& frame, bool drawn, std::size_t bytes);

	TerminalSession& session_;
	frontends::Session& host_;
	const Options& options_;
	ColourMode mode_;
	frontends::TimeSource& time_;
	frontends::Pacer pacer_;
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
	frontends::KeyLog& key_log_;
	std::int64_t last_graphics_ns_ = -1;
};

} // namespace terminal
