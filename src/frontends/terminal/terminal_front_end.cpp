#include "frontends/terminal/terminal_front_end.h"

#include <algorithm>
#include <utility>

#include "frontends/session/host_help.h"
#include "frontends/terminal/inspector_grid.h"
#include "frontends/terminal/screen_plan.h"
#include "machine/machine.h"

namespace terminal {

namespace {

// Ctrl-Z: the terminal's suspend key, which raw mode hands over as a character.
constexpr std::uint16_t CtrlZ = 0x2C1A;

// A message stays on the status line this long.
constexpr std::int64_t MessageNs = 4'000'000'000;

// While paused, the terminal is read this often (a lone Esc waits for the next look).
constexpr int PausedPollMs = 50;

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

TerminalFrontEnd::TerminalFrontEnd(TerminalSession& session, frontends::LiveRun& live, const Options& options,
	ColourMode mode, frontends::TimeSource& time)
	: session_(session), live_(live), options_(options), mode_(mode), time_(time),
	  encoder_(EncoderOptions{!options.full_redraw, false}), size_(session.size()), inspector_(options.inspect)
{
	live_.observe(writes_);
	notices_.start(seconds_now());
}

void TerminalFrontEnd::frame(machine::Machine& machine, const machine::Frame& frame)
{
	// On the way to a step's target ahead, frames are the session's but not shown.
	if (live_.passing(machine, frame)) {
		return;
	}
	if (!handle_signals(machine)) {
		return;
	}
	const bool on_time = live_.pace(frame);
	// A frame that comes while paused is a step's target: it is the session's (the one on
	// screen, for a screenshot) before the keys that waited for it are read, and a step they
	// take from it passes over no frame of the recording, the palettogram or the screenshots.
	const bool paused = live_.paused();
	if (paused) {
		live_.show(machine, frame);
	}
	read_keys(machine);
	if (!handle_signals(machine)) {
		return;
	}
	if (!paused) {
		live_.show(machine, frame);
	}
	if (std::exchange(leaving_, false)) {
		live_.restart_pacing();
		return;
	}
	if (live_.paused()) {
		stay_paused(machine, frame);
		return;
	}
	// In fast forward a picture that would flash too often is not drawn: the one on screen
	// stays.
	if (!on_time || !flash_limit_.admit(frame, seconds_now(), live_.speed() > 1)) {
		count(frame, false, 0);
		return;
	}
	draw(frame);
}

void TerminalFrontEnd::stay_paused(machine::Machine& machine, const machine::Frame& frame)
{
	draw(frame);
	while (live_.paused() && handle_signals(machine)) {
		session_.wait_for_input(PausedPollMs);
		read_keys(machine);
		// Ended, or sent elsewhere (a step, or going on from a past frame): the callback
		// returns, and the frame that comes next is shown as it comes.
		if (!live_.paused() || leaving_) {
			leaving_ = false;
			break;
		}
		if (redraw_ || changed_ || status_text(status(frame)) != shown_status_
			|| notices_.lines(seconds_now()) != shown_notices_) {
			draw(frame);
		}
	}
	live_.restart_pacing();
	watch_.restart();
}

bool TerminalFrontEnd::handle_signals(machine::Machine& machine)
{
	if (ending_) {
		return false;
	}
	if (const int signal = session_.end_signal(); signal != 0) {
		live_.session().stop_by_signal(machine, signal);
		ending_ = true;
		return false;
	}
	if (session_.hung_up()) {
		live_.session().stop_gone(machine, "the terminal went away");
		ending_ = true;
		return false;
	}
	if (session_.take_suspend_request()) {
		suspend();
	}
	if (session_.take_continued()) {
		session_.resume();
		redraw_ = true;
		live_.restart_pacing();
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
	live_.restart_pacing();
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
	for (std::size_t i = 0; i < input.keys.size(); ++i) {
		keys_.push_back({input.keys[i], input.shifted[i]});
	}
	// A key that needs a re-run (a step, going on from a past frame) ends the reading: the
	// keys after it wait for the frame the re-run reaches.
	bool suspend_asked = false;
	while (!keys_.empty() && !leaving_) {
		const machine::KeyPress key = keys_.front().key;
		const bool shifted = keys_.front().shifted;
		keys_.pop_front();
		if (key.word == CtrlZ) {
			suspend_asked = true;
		} else if (const auto host = terminal::host_key(key.word)) {
			act_on(machine, *host);
		} else {
			live_.key(machine, key, shifted);
			leaving_ = live_.leave();
		}
	}
	if (suspend_asked) {
		suspend();
	}
}

void TerminalFrontEnd::act_on(machine::Machine& machine, HostKey key)
{
	changed_ = true;
	switch (key) {
	case HostKey::Help:
		notices_.toggle_help();
		break;
	case HostKey::Pause:
		command(machine, frontends::HostCommand::Pause);
		break;
	case HostKey::FastForward:
		command(machine, frontends::HostCommand::FastForward);
		break;
	case HostKey::Screenshot:
		command(machine, frontends::HostCommand::Screenshot);
		break;
	case HostKey::Record:
		command(machine, frontends::HostCommand::Record);
		break;
	case HostKey::Inspector:
		inspector_ = !inspector_;
		break;
	}
}

void TerminalFrontEnd::command(machine::Machine& machine, frontends::HostCommand command)
{
	live_.command(machine, command);
	leaving_ = live_.leave() || leaving_;
}

StatusFacts TerminalFrontEnd::status(const machine::Frame& frame)
{
	const frontends::HostState state = live_.host_state();
	StatusFacts facts;
	facts.paused = state.paused;
	facts.fast_forward = state.speed != 1;
	facts.recording = state.recording;
	facts.recording_failed = state.recording_failed;
	// Where the run is, while paused or on a frame before the furthest one shown.
	if (state.paused || live_.in_the_past(frame.number)) {
		facts.position = live_.position(frame);
	}
	// The host's messages go to standard error only once the terminal is put back: each new
	// one shows here for a while.
	const std::int64_t now = time_.now();
	if (live_.session().notices() != messages_seen_) {
		messages_seen_ = live_.session().notices();
		message_until_ns_ = now + MessageNs;
	}
	if (messages_seen_ != 0 && now < message_until_ns_) {
		facts.message = live_.session().notice();
	}
	return facts;
}

void TerminalFrontEnd::draw(const machine::Frame& frame)
{
	const bool same_screen =
		encoder_.columns() == size_.columns && encoder_.rows() == size_.rows && encoder_.mode() == mode_;
	if (redraw_ || !same_screen) {
		encoder_.reset(size_.columns, size_.rows, mode_);
		redraw_ = false;
	}
	const ScreenPlan plan = plan_screen(size_, frame, inspector_);
	const std::optional<Position> cursor = builder_.build(frame, plan.picture, mode_, cells_);
	std::optional<frontends::Inspection> inspection;
	if (inspector_) {
		inspection = frontends::inspect(frame, writes_.written());
	}
	if (plan.grid) {
		draw_grid(*inspection, mode_, *plan.grid, size_, cells_);
	}
	changed_ = false;
	shown_status_.clear();
	if (plan.status_row) {
		StatusFacts facts = status(frame);
		if (inspection) {
			facts.summary = frontends::summary_line(*inspection);
			// The frame's number is in the position already.
			const std::string number = "frame " + std::to_string(frame.number) + "  ";
			if (!facts.position.empty() && facts.summary.starts_with(number)) {
				facts.summary.erase(0, number.size());
			}
		}
		shown_status_ = status_text(facts);
		draw_status(fit_line(shown_status_, size_.columns), *plan.status_row, mode_, size_, cells_);
	}
	if (frame.mode != machine::VideoMode::Text) {
		notices_.graphics_began();
	}
	draw_overlay(plan, frame);
	out_.clear();
	encoder_.encode(cells_, cursor, out_);
	if (!out_.empty() && !session_.write_all(out_)) {
		// Gone, or ending: the next frame stops the run. What the screen shows is unknown now.
		redraw_ = true;
	}
	count(frame, true, out_.size());
}

void TerminalFrontEnd::draw_overlay(const ScreenPlan& plan, const machine::Frame& frame)
{
	shown_notices_ = notices_.lines(seconds_now());
	shown_overlay_ = shown_notices_;
	// Without a status line the host's message shows over the picture.
	if (!plan.status_row) {
		if (const std::string message = status(frame).message; !message.empty()) {
			shown_overlay_.push_back(message);
		}
	}
	const Layout& picture = plan.picture;
	const int width = picture.too_small ? size_.columns : std::min(picture.area.columns, size_.columns);
	const int left = picture.too_small ? 0 : picture.left;
	const int bottom = picture.too_small ? size_.rows : std::min(picture.top + picture.area.rows, size_.rows);
	const auto lines = frontends::wrap_lines(shown_overlay_, std::max(1, width - 2));
	int row = bottom - static_cast<int>(lines.size());
	if (plan.status_row && row + static_cast<int>(lines.size()) > *plan.status_row) {
		row = *plan.status_row - static_cast<int>(lines.size());
	}
	for (const std::string& line : lines) {
		draw_over(" " + line + " ", row++, left, mode_, size_, cells_);
	}
	if (!notices_.help()) {
		return;
	}
	const auto help = frontends::wrap_lines(frontends::help_lines(frontends::KeySet::Terminal), std::max(1, width - 2));
	std::size_t longest = 0;
	for (const std::string& line : help) {
		longest = std::max(longest, line.size());
	}
	const int help_left = left + std::max(0, (width - static_cast<int>(longest) - 2) / 2);
	int help_row = std::max(0, picture.top + (std::min(picture.area.rows, size_.rows) - static_cast<int>(help.size())) / 2);
	for (std::string line : help) {
		line.resize(longest, ' ');
		draw_over(" " + line + " ", help_row++, help_left, mode_, size_, cells_);
	}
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
