#include "frontends/window/window_front_end.h"

#include <unistd.h>

#include <cstdio>
#include <type_traits>

#include "frontends/common/output_check.h"
#include "frontends/window/library_messages.h"

namespace window {

WindowFrontEnd::WindowFrontEnd(frontends::Session& session, const Options& options)
	: session_(session), key_log_(session.key_log()), pacer_(time_), presenter_(options)
{
}

std::string WindowFrontEnd::open(std::string& messages)
{
	LibraryMessages held;
	const std::string error = open_window();
	messages = held.release();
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
	print_console_ = ::isatty(STDOUT_FILENO) == 0;
	// An output streamed into standard output gets it to itself.
	for (const frontends::NamedOutput& output : frontends::outputs_of(session_.settings())) {
		if (frontends::names_open_file(output.path, STDOUT_FILENO)) {
			print_console_ = false;
		}
	}
	return {};
}

void WindowFrontEnd::frame(machine::Machine& machine, const machine::Frame& frame)
{
	const bool on_time = pacer_.wait_until(frame.time);
	handle_events(machine);
	while (session_.paused() && !stopping(machine)) {
		SDL_Event event;
		if (SDL_WaitEventTimeout(&event, 100) != 0) {
			handle(machine, event);
		}
		if (presenter_.dirty()) {
			presenter_.present();
		}
		pacer_.restart();
	}
	if (stopping(machine)) {
		return;
	}
	session_.frame(machine, frame);
	show_state();
	presenter_.keep(frame);
	// A frame more than a frame late is skipped, unless nothing has been shown for long.
	if (on_time || frame.time - last_shown_time_ > machine::TicksPerSecond / 10) {
		if (presenter_.dirty()) {
			presenter_.present();
		}
		last_shown_time_ = frame.time;
	}
}

void WindowFrontEnd::console(machine::Machine&, std::string_view bytes)
{
	// The window shows the text screen; standard output gets the bytes when it goes elsewhere.
	if (print_console_) {
		std::fwrite(bytes.data(), 1, bytes.size(), stdout);
		std::fflush(stdout);
	}
}

bool WindowFrontEnd::stopping(machine::Machine& machine)
{
	return session_.stop_if_signalled(machine) || closed_;
}

void WindowFrontEnd::handle_events(machine::Machine& machine)
{
	SDL_Event event;
	while (SDL_PollEvent(&event) != 0) {
		handle(machine, event);
	}
	stopping(machine);
}

void WindowFrontEnd::handle(machine::Machine& machine, const SDL_Event& event)
{
	actions_.clear();
	input_.handle(event, session_.paused(), actions_);
	for (const Action& action : actions_) {
		act(machine, action);
	}
}

void WindowFrontEnd::act(machine::Machine& machine, const Action& action)
{
	std::visit(
		[&](const auto& a) {
			using A = std::decay_t<decltype(a)>;
			if constexpr (std::is_same_v<A, machine::KeyPress>) {
				key_log_.type(machine, a);
			} else if constexpr (std::is_same_v<A, frontends::HostCommand>) {
				session_.command(machine, a);
				closed_ = closed_ || a == frontends::HostCommand::Quit;
				if (pacer_.speed() != session_.speed()) {
					pacer_.set_speed(session_.speed());
				}
				show_state();
			} else if constexpr (std::is_same_v<A, WindowCommand>) {
				if (a == WindowCommand::Fullscreen) {
					presenter_.toggle_fullscreen();
				}
			} else {
				presenter_.mark_dirty();
			}
		},
		action);
}

void WindowFrontEnd::show_state()
{
	const frontends::HostState state = session_.host_state();
	if (state == shown_state_) {
		return;
	}
	shown_state_ = state;
	presenter_.set_title("palette-show" + frontends::state_words(state));
}

} // namespace window
