/*
 * Paces the frames of a live run, hands them to the inspector and the presenter, and turns SDL's
 * events into actions on all three. The window has to be opened before frames come. A pause is a
 * loop inside the call that brought the frame: the call does not return until the run resumes, a
 * step leaves it or the program is to stop. Key presses and commands change the run first; the
 * inspector, the overlay and the title are then brought in line with the run's state.
 */
#include "frontends/window/window_front_end.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <type_traits>
#include <utility>

#include "frontends/outputs/end_signals.h"
#include "frontends/outputs/output_check.h"
#include "frontends/window/library_messages.h"

namespace window {

namespace {

// Counted on the steady clock, so a change of the system's time does not move it; the values mean
// something only against each other.
double seconds_now()
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

WindowFrontEnd::WindowFrontEnd(frontends::LiveRun& live, const Options& options)
	: live_(live), presenter_(options), inspector_(options.inspect)
{
	live_.set_inspecting(options.inspect);
	live_.observe(inspector_.watch());
	shown_state_.inspecting = options.inspect;
	if (options.inspect) {
		presenter_.set_side_panel(&inspector_, PanelWidth, PanelHeight);
	}
}

// What libraries print while the window opens is held back: on success it goes to stderr and
// messages comes back empty, on failure the caller gets it, unless the display could not be
// reached.
std::string WindowFrontEnd::open(std::string& messages)
{
	LibraryMessages held;
	const std::string error = open_window();
	messages = held.release();
	if (presenter_.display_unreachable()) {
		messages.clear();
	}
	if (error.empty()) {
		std::fputs(messages.c_str(), stderr);
		messages.clear();
	}
	return error;
}

std::string WindowFrontEnd::open_window()
{
	if (std::string error = presenter_.open(); !error.empty()) {
		return error;
	}
	SDL_StartTextInput();
	notices_.start(seconds_now());
	print_console_ = ::isatty(STDOUT_FILENO) == 0;
	// An output streamed into standard output gets it to itself.
	for (const frontends::NamedOutput& output : frontends::outputs_of(live_.session().settings())) {
		if (frontends::names_open_file(output.path, STDOUT_FILENO)) {
			print_console_ = false;
		}
	}
	return {};
}

void WindowFrontEnd::frame(machine::Machine& machine, const machine::Frame& frame)
{
	// On the way to a step's target ahead, frames are the session's but not shown.
	if (live_.passing(machine, frame)) {
		return;
	}
	// Only the address is kept: the pointer, the inspector and the position text read the frame
	// through it while events are handled.
	current_ = &frame;
	const bool on_time = live_.pace(frame);
	// Paused, the frame on screen is this one, and the time controls step from it: a frame
	// that comes while paused (a step's target) is taken in before the keys still waiting.
	bool taken = false;
	if (live_.paused() && !stopping(machine)) {
		take(machine, frame);
		taken = true;
		presenter_.present();
	}
	handle_events(machine);
	// Cleared as it is read: left set, it would keep handle_events from polling anything at the
	// next frame.
	if (std::exchange(leaving_, false)) {
		return;
	}
	// An event just handled may have begun the pause; its frame is then put on screen before the
	// wait.
	if (live_.paused() && !taken && !stopping(machine)) {
		take(machine, frame);
		taken = true;
		presenter_.present();
	}
	while (live_.paused() && !stopping(machine)) {
		SDL_Event event;
		// Waits at most 100 ms, so that a signal is noticed and the overlay's lines can change
		// with time though no event comes.
		if (SDL_WaitEventTimeout(&event, 100) != 0) {
			handle(machine, event);
		}
		if (std::exchange(leaving_, false)) {
			return;
		}
		update_inspector();
		update_overlay();
		if (presenter_.dirty()) {
			presenter_.present();
		}
		live_.restart_pacing();
	}
	if (stopping(machine)) {
		return;
	}
	// A frame already taken for a pause is not taken again when the run resumes.
	if (!taken) {
		take(machine, frame);
	}
	// A frame more than a frame late is skipped, unless nothing has been shown for long.
	if (on_time || frame.time - last_shown_time_ > machine::TicksPerSecond / 10) {
		if (presenter_.dirty()) {
			presenter_.present();
		}
		// Set even when nothing needed drawing. Late frames are skipped until more than a tenth of
		// a second of the machine's time has passed since this; at 70 frames a second that lets
		// about one in eight through.
		last_shown_time_ = frame.time;
	}
}

// Takes the frame in without drawing it; presenting is left to the caller. A frame the flash limit
// holds back still reaches the run and the inspector, and only the presenter keeps the older
// picture.
void WindowFrontEnd::take(machine::Machine& machine, const machine::Frame& frame)
{
	live_.show(machine, frame);
	if (frame.mode != machine::VideoMode::Text) {
		notices_.graphics_began();
	}
	show_state();
	if (inspector_.shown()) {
		inspector_.frame(frame, position(frame));
		update_inspector();
	}
	// In fast forward a picture that would flash too often is not shown: the one on screen
	// stays.
	const bool limited = !live_.paused() && live_.speed() > 1;
	if (flash_limit_.admit(frame, seconds_now(), limited)) {
		presenter_.keep(frame);
	}
}

// Where the run is, for the panel: the frame, its time, whether it is past, and a pause.
std::string WindowFrontEnd::position(const machine::Frame& frame) const
{
	return live_.position(frame) + (live_.paused() ? "  paused" : "");
}

void WindowFrontEnd::update_inspector()
{
	if (!inspector_.shown()) {
		return;
	}
	const std::optional<std::uint8_t> marked = inspector_.marked_in_picture();
	presenter_.set_marked(marked, marked ? &inspector_.marked_pixels() : nullptr);
}

// The run says whether the inspector is wanted and the panel follows. As toggle only flips, the
// comparison keeps the two in step and makes repeated calls harmless.
void WindowFrontEnd::show_inspector()
{
	const bool on = live_.inspecting();
	if (on == inspector_.shown()) {
		return;
	}
	inspector_.toggle();
	if (on && current_ != nullptr && live_.paused()) {
		// The frame on screen, inspected at once.
		inspector_.frame(*current_, position(*current_));
	}
	presenter_.set_side_panel(on ? &inspector_ : nullptr, PanelWidth, PanelHeight);
	if (on) {
		update_inspector();
	} else {
		// update_inspector does nothing once the panel is hidden, so the marking has to be taken
		// off here.
		presenter_.set_marked(std::nullopt, nullptr);
	}
}

void WindowFrontEnd::point(const Pointer& pointer)
{
	if (!inspector_.shown()) {
		return;
	}
	const Rect at = presenter_.to_output(pointer.x, pointer.y);
	const Rect panel = presenter_.side_panel_rect();
	const Rect p = presenter_.picture_rect();
	const auto inside = [&at](const Rect& r) {
		return at.x >= r.x && at.x < r.x + r.w && at.y >= r.y && at.y < r.y + r.h;
	};
	if (!pointer.inside) {
		inspector_.point_away();
	} else if (inside(panel)) {
		inspector_.point_at_panel(at.x - panel.x, at.y - panel.y);
	} else if (inside(p) && current_ != nullptr) {
		// Scales back to the frame's own pixels, multiplying first to keep the precision: 480
		// pixels into a picture 960 wide, showing a frame of 320, is column 160. Being inside
		// keeps p.w and p.h above zero and the result below the frame's size.
		inspector_.point_at_picture((at.x - p.x) * current_->width() / p.w, (at.y - p.y) * current_->height() / p.h);
	} else {
		inspector_.point_away();
	}
	update_inspector();
}

void WindowFrontEnd::console(machine::Machine&, std::string_view bytes)
{
	// The window shows the text screen; standard output gets the bytes when it goes elsewhere.
	if (print_console_) {
		const frontends::OutsideWait wait;
		std::fwrite(bytes.data(), 1, bytes.size(), stdout);
		std::fflush(stdout);
	}
}

bool WindowFrontEnd::stopping(machine::Machine& machine)
{
	// The signal is looked at first, so that the session still hears of it when the window is
	// already closed.
	return live_.session().stop_if_signalled(machine) || closed_;
}

void WindowFrontEnd::handle_events(machine::Machine& machine)
{
	SDL_Event event;
	// After a step the rest waits for the frame it leads to.
	while (!leaving_ && SDL_PollEvent(&event) != 0) {
		handle(machine, event);
	}
	// Called for its effect on the session; frame asks again for the answer.
	stopping(machine);
}

void WindowFrontEnd::handle(machine::Machine& machine, const SDL_Event& event)
{
	actions_.clear();
	input_.handle(event, live_.paused(), actions_);
	for (const Action& action : actions_) {
		// Actions left over from the same event are dropped after a step, while events still in
		// SDL's queue wait for the next frame.
		if (leaving_) {
			break;
		}
		act(machine, action);
	}
}

void WindowFrontEnd::act(machine::Machine& machine, const Action& action)
{
	std::visit(
		[&](const auto& a) {
			using A = std::decay_t<decltype(a)>;
			if constexpr (std::is_same_v<A, PcKey>) {
				live_.key(machine, a.press, a.shifted);
				leaving_ = live_.leave() || leaving_;
				after_host_change();
			} else if constexpr (std::is_same_v<A, frontends::HostCommand>) {
				live_.command(machine, a);
				leaving_ = live_.leave() || leaving_;
				// Never cleared here, so after Quit each later check for stopping holds.
				closed_ = closed_ || a == frontends::HostCommand::Quit;
				after_host_change();
			} else if constexpr (std::is_same_v<A, Pointer>) {
				point(a);
			} else if constexpr (std::is_same_v<A, WindowCommand>) {
				if (a == WindowCommand::Fullscreen) {
					presenter_.toggle_fullscreen();
				} else if (a == WindowCommand::Help) {
					notices_.toggle_help();
				}
				update_overlay();
			} else {
				presenter_.mark_dirty();
			}
		},
		action);
}

void WindowFrontEnd::after_host_change()
{
	// Comes first, so that a panel opened by this very change also gets its position text.
	show_inspector();
	if (inspector_.shown() && current_ != nullptr) {
		inspector_.set_position(position(*current_));
	}
	show_state();
}

void WindowFrontEnd::update_overlay()
{
	const double now = seconds_now();
	notices_.said(live_.session().notices(), live_.session().notice(), now);
	notices_.state(live_.host_state(), now);
	std::vector<std::string> lines = notices_.lines(now);
	const bool help = notices_.help();
	const int scale = presenter_.overlay_scale();
	const int columns = presenter_.overlay_columns();
	if (lines == overlay_lines_ && help == overlay_help_ && columns == overlay_columns_) {
		return;
	}
	overlay_lines_ = lines;
	overlay_help_ = help;
	overlay_columns_ = columns;
	presenter_.set_overlay(text_box(frontends::wrap_lines(lines, columns), scale),
		help ? text_box(frontends::wrap_lines(frontends::help_lines(frontends::KeySet::Window), columns), scale) : OverlayImage{});
}

void WindowFrontEnd::show_state()
{
	// Done even when the state is unchanged, as the notices also depend on the time; the title is
	// set only on a change.
	update_overlay();
	const frontends::HostState state = live_.host_state();
	if (state == shown_state_) {
		return;
	}
	shown_state_ = state;
	presenter_.set_title(
		"palette-show" + frontends::state_words(state) + (state.position.empty() ? "" : "  " + state.position));
}

} // namespace window
