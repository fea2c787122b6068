#pragma once
// Host keys to the words the PC's BIOS stores for them (scan code and ASCII), with the Shift,
// Ctrl and Alt variants of an enhanced keyboard. Printable characters come from the host's
// text input, so they follow the host's keyboard layout; the scan code is the one of the key's
// position on a PC keyboard.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <variant>

#include "frontends/live/host_controls.h"
#include "machine/bios/keyboard.h"

namespace window {

// The PC (set 1) scan code of the key at this position, 0 for keys a PC keyboard lacks.
// The keypad's Enter and slash give E0h, as the BIOS stores them.
std::uint8_t pc_scan_code(SDL_Scancode scancode);

// The BIOS word of a key press that is not plain text: function, cursor and editing keys,
// Enter, Esc, Tab, Backspace, and keys with Ctrl or (left) Alt held. Nothing for keys that
// give text (their word comes with the text) and for keys the BIOS ignores.
std::optional<machine::KeyPress> key_press(SDL_Scancode scancode, SDL_Keycode keycode, std::uint16_t modifiers);

// True when the key, pressed with these modifiers, gives its character through text input.
bool gives_text(SDL_Scancode scancode, std::uint16_t modifiers);

// The window's own commands, beside the host's.
enum class WindowCommand {
	Fullscreen, // desktop fullscreen on or off
	Help,       // the overlay of the host keys shown or hidden
};

// A key the window keeps for itself, whether the PC is paused or not.
using HostKey = std::variant<frontends::HostCommand, WindowCommand>;

// Alt+Enter fullscreen, Print Screen a screenshot, Shift+Print Screen a recording (a PC's BIOS
// stores no key for either), Pause (Ctrl+Pause is the PC's Break), Scroll Lock fast forward
// (on a PC it only lights a lamp). Since many keyboards lack those three, the function keys
// the terminal takes do the same here: F2 pause, F3 fast forward, F4 a screenshot, Shift+F4 a
// recording; F1 the help of these keys, F12 the inspector. The function keys are kept from
// the PC only without Ctrl and Alt (and, but for F4, Shift); a key script still types them.
// Nothing for every other key.
std::optional<HostKey> host_key(SDL_Scancode scancode, std::uint16_t modifiers);

// Shift, Ctrl, Alt, the GUI keys and the lock keys: a key that alone types nothing.
bool is_modifier(SDL_Scancode scancode);

} // namespace window
