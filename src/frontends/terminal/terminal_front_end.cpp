#include "frontends/terminal/terminal_front_end.h"

#include "machine/machine.h"

namespace terminal {

namespace {

// Ctrl-Z: the terminal's suspend key, which raw mode hands over as a character.
constexpr std::uint16_t CtrlZ = 0x2C1A;

// The pacer starts afresh only after a stall longer than this; a terminal that is slow for a
// while is caught up with by skipping frames.
constexpr std::int64_t MaxLagNs = 500'000'000;

} // namespace

bool FrameRateWatch::too_slow(bool drawn, std::int64_t now_ns)
{
	if (!started_) {
		started_ = true;
		start_ns_ = now_ns;
		drawn_ = 0;
	}
	drawn_ += drawn ? 1 : 0;
	const std::int64_t elapsed = now_ns - start_ns_;
	if (elapsed < WindowNs) {
		return false;
	}
	const bool slow = static_cast<std::int64_t>(drawn_) * 1'000'000'000 < MinimumPerSecond * elapsed;
	started_ = false;
	return slow;
}

TerminalFrontEnd::TerminalFrontEnd(TerminalSession& session, frontends::Session& host, const Options& options,
	ColourMode mode, frontends::TimeSource& time)
	: session_(session), host_(host), options_(options), mode_(mode), time_(time), pacer_(time, MaxLagNs),
	  encoder_(EncoderOptions{!options.full_redraw, false}), size_(session.size()), key_log_(host.key_log())
{
}

void TerminalFrontEnd::frame(machine::Machine& machine, const machine::Frame& frame)
{
	if (!handle_signals(machine)) {
		return;
	}
	const bool on_time = pacer_.wait_until(frame.time);
	read_keys(machine);
	if (!handle_signals(machine)) {
		return;
	}
	host_.frame(machine, frame);
	if (!on_time) {
		count(frame, false, 0);
		return;
	}
	draw(frame);
}

bool TerminalFrontEnd::handle_signals(machine::Machine& machine)
{
	if (ending_) {
		return false;
	}
	if (const int signal = session_.end_signal(); signal != 0) {
		host_.stop_by_signal(machine, signal);
		ending_ = true;
		return false;
	}
	if (session_.hung_up()) {
		host_.stop_gone(machine, "the terminal went away");
		ending_ = true;
		return false;
	}
	if (session_.take_suspend_request()) {
		suspend();
	}
	if (session_.take_continued()) {
		session_.resume();
		redraw_ = true;
		pacer_.restart();
	}
	if (session_.take_resized()) {
		size_ = session_.size();
		redraw_ = true;
	}
	return true;
}

void TerminalFrontEnd::suspend()
{
	session_.suspend();
	size_ = session_.size();
	redraw_ = true;
	pacer_.restart();
	watch_.restart();
}

void TerminalFrontEnd::read_keys(machine::Machine& machine)
{
	const std::string bytes = session_.read_input();
	const std::int64_t now = time_.now();
	DecodedInput input;
	decoder_.feed(bytes, now, input);
	decoder_.flush(now, input);
	if (input.synchronized_output && *input.synchronized_output != encoder_.options().synchronized) {
		EncoderOptions options = encoder_.options();
		options.synchronized = *input.synchronized_output;
		encoder_.set_options(options);
	}
	bool suspend_asked = false;
	for (const machine::KeyPress& key : input.keys) {
		if (key.word == CtrlZ) {
			suspend_asked = true;
		} else {
			key_log_.type(machine, key);
		}
	}
	if (suspend_asked) {
		suspend();
	}
}

void TerminalFrontEnd::draw(const machine::Frame& frame)
{
	const bool same_screen =
		encoder_.columns() == size_.columns && encoder_.rows() == size_.rows && encoder_.mode() == mode_;
	if (redraw_ || !same_screen) {
		encoder_.reset(size_.columns, size_.rows, mode_);
		redraw_ = false;
	}
	const Layout layout = make_layout(size_, frame.mode);
	const std::optional<Position> cursor = builder_.build(frame, layout, mode_, cells_);
	out_.clear();
	encoder_.encode(cells_, cursor, out_);
	if (!out_.empty() && !session_.write_all(out_)) {
		// Gone, or ending: the next frame stops the run. What the screen shows is unknown now.
		redraw_ = true;
	}
	count(frame, true, out_.size());
}

void TerminalFrontEnd::count(const machine::Frame& frame, bool drawn, std::size_t bytes)
{
	++counts_.frames;
	counts_.drawn += drawn ? 1 : 0;
	counts_.bytes += bytes;
	if (frame.mode != machine::VideoMode::Graphics) {
		watch_.restart();
		last_graphics_ns_ = -1;
		return;
	}
	const std::int64_t now = time_.now();
	if (last_graphics_ns_ >= 0) {
		counts_.graphics_ns += now - last_graphics_ns_;
	}
	last_graphics_ns_ = now;
	++counts_.graphics_frames;
	counts_.graphics_drawn += drawn ? 1 : 0;
	counts_.graphics_bytes += bytes;
	if (options_.colours == ColourChoice::Automatic && mode_ == ColourMode::TrueColour
		&& watch_.too_slow(drawn, now)) {
		mode_ = ColourMode::Palette256;
		++counts_.step_downs;
	}
}

} // namespace terminal
