#pragma once
// The window's front end, a view of the live run: at every frame it lets the run pace it,
// takes the window's events (keys for the PC and host commands go to the run, the window's
// own it keeps), holds the frame while the run is paused, hands the frame it shows to the
// run, then to the presenter, and shows the host's state in the title. A frame that comes
// late is not drawn, unless nothing has been drawn for a while.

#include <string>
#include <vector>

#include "frontends/live/flash_limit.h"
#include "frontends/live/host_controls.h"
#include "frontends/live/host_notices.h"
#include "frontends/live/live_run.h"
#include "frontends/window/input.h"
#include "frontends/window/inspector_view.h"
#include "frontends/window/presenter.h"
#include "frontends/window/window.h"
#include "machine/front_end.h"

namespace window {

class WindowFrontEnd : public machine::FrontEnd {
public:
	WindowFrontEnd(frontends::LiveRun& live, const Options& options);

	// Opens the window; what libraries print meanwhile is held back, and shown only when the
	// window opens (else it is in messages). Empty, or why no window could be opened.
	std::string open(std::string& messages);

	void frame(machine::Machine& machine, const machine::Frame& frame) override;
	void console(machine::Machine& machine, std::string_view bytes) override;
	bool key_can_come(machine::Machine&, bool) override { return true; }

	// The display went away under the window: nothing may touch it any more.
	void lose_display() { presenter_.lose_display(); }
	// The display named could not be reached (after open failed).
	bool display_unreachable() const { return presenter_.display_unreachable(); }

private:
	std::string open_window();
	// True when the run is ending: a signal came, or the window was closed.
	bool stopping(machine::Machine& machine);
	void handle_events(machine::Machine& machine);
	void handle(machine::Machine& machine, const SDL_Event& event);
	void act(machine::Machine& machine, const Action& action);
	// The inspector and the title after a key or a command may have changed the host's state.
	void after_host_change();
	// The title says what the host's state is, when it changed.
	void show_state();
	// The frame in: the session's, kept to be shown, inspected.
	void take(machine::Machine& machine, const machine::Frame& frame);
	// The inspector shown as the session says, beside the picture.
	void show_inspector();
	// The mouse at x, y of the window (or gone from it): what the inspector points at.
	void point(const Pointer& pointer);
	// The panel and the marks on the picture as the inspector has them now.
	void update_inspector();
	std::string position(const machine::Frame& frame) const;
	// The notices and the help over the picture, as they stand now.
	void update_overlay();

	frontends::LiveRun& live_;
	Presenter presenter_;
	Input input_;
	std::vector<Action> actions_;
	frontends::HostState shown_state_;
	InspectorView inspector_;
	const machine::Frame* current_ = nullptr; // the frame of the callback under way
	bool leaving_ = false;                     // the run goes to another frame: the callback returns
	machine::Ticks last_shown_time_ = 0;
	bool closed_ = false;
	bool print_console_ = false;
	frontends::HostNotices notices_{frontends::KeySet::Window};
	frontends::FlashLimit flash_limit_;
	std::vector<std::string> overlay_lines_;
	bool overlay_help_ = false;
	int overlay_columns_ = 0;
};

} // namespace window
