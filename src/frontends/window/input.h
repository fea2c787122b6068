#pragma once
// The window's input: SDL's events turned into what they ask for, key presses for the PC
// (their BIOS words, by the keymap), the host's commands and the window's own. A key that
// gives text waits for its text, which follows the host's keyboard layout; while the PC is
// paused, a key meant for it is handed over at once, its text kept from the PC, for the run
// to decide what it does (frontends/live/live_run.h).

#include <SDL.h>

#include <cstdint>
#include <variant>
#include <vector>

#include "frontends/live/host_controls.h"
#include "frontends/window/keymap.h"
#include "machine/bios/keyboard.h"

namespace window {

// The window was exposed, resized or otherwise changed: its picture is drawn again.
struct Redraw {
	friend bool operator==(Redraw, Redraw) { return true; }
};

// The mouse moved to x, y of the window, or left it.
struct Pointer {
	int x = 0;
	int y = 0;
	bool inside = true;
	friend bool operator==(Pointer, Pointer) = default;
};

// A key meant for the PC: its BIOS word (0 when it has none, or, paused, none yet), and
// whether Shift was held.
struct PcKey {
	machine::KeyPress press;
	bool shifted = false;
	friend bool operator==(PcKey, PcKey) = default;
};

using Action = std::variant<PcKey, frontends::HostCommand, WindowCommand, Redraw, Pointer>;

class Input {
public:
	// Appends to actions what event asks for, in order; paused: whether the PC is paused.
	void handle(const SDL_Event& event, bool paused, std::vector<Action>& actions);

private:
	void key_down(const SDL_Keysym& key, bool paused, std::vector<Action>& actions);
	void text_input(const char* utf8, std::vector<Action>& actions);

	// The text of the last key down is not the PC's (a host key's, or one that ended a pause).
	bool suppress_text_ = false;
	// The scan code of the key whose text is awaited, or 0.
	std::uint8_t pending_scan_ = 0;
};

} // namespace window
