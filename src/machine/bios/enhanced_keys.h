#pragma once
// What the BIOS of an enhanced (101/102-key) keyboard stores for the keys that do not simply
// type a character: the function keys, the grey cursor and editing keys, the keypad, Enter,
// Esc, Backspace, Tab and Space, each alone and with Shift, Ctrl or Alt; and the words of Alt
// and Ctrl with the character keys. Front ends name the key the host reported; the words come
// from here.

#include <cstdint>
#include <optional>

namespace machine {

enum class PcKey : std::uint8_t {
	F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
	// The grey keys between the main block and the keypad.
	Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete,
	// The keypad's keys that are digits or cursor keys, by their digit.
	Keypad7, Keypad8, Keypad9, Keypad4, Keypad5, Keypad6, Keypad1, Keypad2, Keypad3, Keypad0, KeypadPeriod,
	KeypadEnter, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus,
	Enter, Escape, Backspace, Tab, Space,
};

// The shift keys held, in the BIOS's order of precedence: Alt over Ctrl over Shift.
struct Shifts {
	bool shift = false;
	bool ctrl = false;
	bool alt = false;
};

// True for the keypad's digit keys, whose meaning Num Lock turns over.
bool is_keypad_digit(PcKey key);

// The word the BIOS stores for key, 0 where it stores nothing (Alt with a keypad digit builds
// a character code instead). num_lock matters only for the keypad's digit keys, which type
// their digit when exactly one of Num Lock and Shift is on and are cursor keys otherwise.
std::uint16_t key_word(PcKey key, Shifts shifts, bool num_lock = false);

// Alt with the character key of this scan code: the scan code alone, and 78h..83h for the
// top row's 1..0, - and =.
std::uint16_t alt_key_word(std::uint8_t scan);

// The control character Ctrl gives with a key that types c (either of the key's two
// characters on a US keyboard): 01h..1Ah for the letters, 1Bh..1Fh for [ \ ] 6 -, 00h for 2.
// Nothing for the other keys, which the BIOS ignores with Ctrl.
std::optional<std::uint8_t> control_character(std::uint32_t c);

} // namespace machine
