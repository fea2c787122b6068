/*
 * Translates SDL's keys into BIOS key words and host commands by searching two constant tables,
 * one of scan codes and one of keys whose words the BIOS code supplies. For the PC a key takes one
 * of two paths: gives_text() says that its character will come in a text event, to be joined to
 * pc_scan_code(), while key_press() builds the whole word at once. The two exclude each other,
 * since key_press() returns nothing whenever gives_text() is true. host_key() is independent of
 * both, and the caller has to ask it first.
 */
#include "frontends/window/keymap.h"

#include "machine/bios/enhanced_keys.h"

namespace window {

namespace {

struct ScanEntry {
	SDL_Scancode scancode;
	std::uint8_t scan;
};

// Scan codes go by the key's position, whatever the layout. Two SDL keys share 2Bh, and the
// keypad's Enter and Divide have E0h. Home, the arrows and their neighbours are absent because
// special_keys supplies their words.
constexpr ScanEntry scan_codes[] = {
	{SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
	{SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
	{SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
	{SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
	{SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
	{SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
	{SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
	{SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_A, 0x1E},
	{SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21}, {SDL_SCANCODE_G, 0x22},
	{SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25}, {SDL_SCANCODE_L, 0x26},
	{SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29},
	{SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C},
	{SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30},
	{SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34},
	{SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_SPACE, 0x39},
	{SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E},
	{SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42},
	{SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48},
	{SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B},
	{SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E},
	{SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51},
	{SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
	{SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_KP_ENTER, 0xE0},
	{SDL_SCANCODE_KP_DIVIDE, 0xE0},
};

// The keys whose words come from the BIOS's own table rather than from a character.
struct SpecialKey {
	SDL_Scancode scancode;
	machine::PcKey key;
};

// Being listed here keeps Enter, Escape, Backspace and Tab from waiting for a text event. Space
// and the keypad's operators are listed as well, but their words are taken from here only with
// Ctrl or left Alt, as gives_text() claims them otherwise.
constexpr SpecialKey special_keys[] = {
	{SDL_SCANCODE_F1, machine::PcKey::F1}, {SDL_SCANCODE_F2, machine::PcKey::F2},
	{SDL_SCANCODE_F3, machine::PcKey::F3}, {SDL_SCANCODE_F4, machine::PcKey::F4},
	{SDL_SCANCODE_F5, machine::PcKey::F5}, {SDL_SCANCODE_F6, machine::PcKey::F6},
	{SDL_SCANCODE_F7, machine::PcKey::F7}, {SDL_SCANCODE_F8, machine::PcKey::F8},
	{SDL_SCANCODE_F9, machine::PcKey::F9}, {SDL_SCANCODE_F10, machine::PcKey::F10},
	{SDL_SCANCODE_F11, machine::PcKey::F11}, {SDL_SCANCODE_F12, machine::PcKey::F12},
	{SDL_SCANCODE_HOME, machine::PcKey::Home}, {SDL_SCANCODE_UP, machine::PcKey::Up},
	{SDL_SCANCODE_PAGEUP, machine::PcKey::PageUp}, {SDL_SCANCODE_LEFT, machine::PcKey::Left},
	{SDL_SCANCODE_RIGHT, machine::PcKey::Right}, {SDL_SCANCODE_END, machine::PcKey::End},
	{SDL_SCANCODE_DOWN, machine::PcKey::Down}, {SDL_SCANCODE_PAGEDOWN, machine::PcKey::PageDown},
	{SDL_SCANCODE_INSERT, machine::PcKey::Insert}, {SDL_SCANCODE_DELETE, machine::PcKey::Delete},
	{SDL_SCANCODE_KP_7, machine::PcKey::Keypad7}, {SDL_SCANCODE_KP_8, machine::PcKey::Keypad8},
	{SDL_SCANCODE_KP_9, machine::PcKey::Keypad9}, {SDL_SCANCODE_KP_4, machine::PcKey::Keypad4},
	{SDL_SCANCODE_KP_5, machine::PcKey::Keypad5}, {SDL_SCANCODE_KP_6, machine::PcKey::Keypad6},
	{SDL_SCANCODE_KP_1, machine::PcKey::Keypad1}, {SDL_SCANCODE_KP_2, machine::PcKey::Keypad2},
	{SDL_SCANCODE_KP_3, machine::PcKey::Keypad3}, {SDL_SCANCODE_KP_0, machine::PcKey::Keypad0},
	{SDL_SCANCODE_KP_PERIOD, machine::PcKey::KeypadPeriod}, {SDL_SCANCODE_KP_ENTER, machine::PcKey::KeypadEnter},
	{SDL_SCANCODE_KP_DIVIDE, machine::PcKey::KeypadDivide},
	{SDL_SCANCODE_KP_MULTIPLY, machine::PcKey::KeypadMultiply},
	{SDL_SCANCODE_KP_MINUS, machine::PcKey::KeypadMinus}, {SDL_SCANCODE_KP_PLUS, machine::PcKey::KeypadPlus},
	{SDL_SCANCODE_RETURN, machine::PcKey::Enter}, {SDL_SCANCODE_ESCAPE, machine::PcKey::Escape},
	{SDL_SCANCODE_BACKSPACE, machine::PcKey::Backspace}, {SDL_SCANCODE_TAB, machine::PcKey::Tab},
	{SDL_SCANCODE_SPACE, machine::PcKey::Space},
};

// Ctrl with a key gives its control character by the character the layout puts on it.
std::uint32_t character_of(SDL_Keycode keycode)
{
	// SDL's keycode for a printable key is its unshifted ASCII character, while keys without a
	// character have codes far above 7Fh and give 0.
	return keycode >= 0x20 && keycode < 0x7F ? static_cast<std::uint32_t>(keycode) : 0;
}

std::optional<machine::PcKey> find_special(SDL_Scancode scancode)
{
	for (const SpecialKey& special : special_keys) {
		if (special.scancode == scancode) {
			return special.key;
		}
	}
	return std::nullopt;
}

} // namespace

// 0 means that the key has no scan code; no entry of the table uses it, so callers can test for
// it.
std::uint8_t pc_scan_code(SDL_Scancode scancode)
{
	for (const ScanEntry& entry : scan_codes) {
		if (entry.scancode == scancode) {
			return entry.scan;
		}
	}
	return 0;
}

bool gives_text(SDL_Scancode scancode, std::uint16_t modifiers)
{
	// Only the left Alt counts: the right one is AltGr on many layouts and has to go on producing
	// characters.
	if ((modifiers & (KMOD_CTRL | KMOD_LALT)) != 0) {
		return false;
	}
	const std::optional<machine::PcKey> special = find_special(scancode);
	if (special && machine::is_keypad_digit(*special)) {
		// With Num Lock on the keypad types digits; Shift turns it back to cursor keys.
		return (modifiers & KMOD_NUM) != 0 && (modifiers & KMOD_SHIFT) == 0;
	}
	if (special) {
		// Space and the keypad's operators type their character.
		return scancode == SDL_SCANCODE_SPACE || scancode == SDL_SCANCODE_KP_MULTIPLY
			|| scancode == SDL_SCANCODE_KP_MINUS || scancode == SDL_SCANCODE_KP_PLUS
			|| scancode == SDL_SCANCODE_KP_DIVIDE;
	}
	// An ordinary key gives text exactly when it has a scan code. One without, such as Print
	// Screen, gives none, and key_press() finds nothing for it either.
	return pc_scan_code(scancode) != 0;
}

// An empty result means either that the text is still to come or that the key has nothing for the
// PC; a caller that must tell them apart asks gives_text() first, as Input does when the PC is not
// paused.
std::optional<machine::KeyPress> key_press(SDL_Scancode scancode, SDL_Keycode keycode, std::uint16_t modifiers)
{
	if (gives_text(scancode, modifiers)) {
		return std::nullopt;
	}
	const bool ctrl = (modifiers & KMOD_CTRL) != 0;
	const bool alt = (modifiers & KMOD_LALT) != 0;
	const bool shift = (modifiers & KMOD_SHIFT) != 0;
	// Ctrl+Pause has to be caught here: Pause is in neither table, so the lookups below would drop
	// it. The second field sets this press apart from a plain word of 0.
	if (scancode == SDL_SCANCODE_PAUSE && ctrl) {
		return machine::KeyPress{0x0000, true};
	}
	if (const std::optional<machine::PcKey> special = find_special(scancode)) {
		// The Num Lock state goes along with the modifiers; a word of 0 means that this
		// combination types nothing.
		const std::uint16_t word = machine::key_word(*special, {shift, ctrl, alt}, (modifiers & KMOD_NUM) != 0);
		if (word == 0) {
			return std::nullopt;
		}
		return machine::KeyPress{word};
	}
	const std::uint8_t scan = pc_scan_code(scancode);
	if (scan == 0) {
		return std::nullopt;
	}
	// Tested before Ctrl, so left Alt wins when both are held. The word depends on the scan code
	// alone, not on the layout's character.
	if (alt) {
		return machine::KeyPress{machine::alt_key_word(scan)};
	}
	if (ctrl) {
		// The scan code comes from the key's position but the control character from the layout:
		// on a French keyboard the key at Q's place carries a, so Ctrl with it joins 10h and 01h
		// into 1001h.
		if (const auto control = machine::control_character(character_of(keycode))) {
			return machine::KeyPress{static_cast<std::uint16_t>(scan << 8 | *control)};
		}
	}
	// Reached only with Ctrl held on a key whose character has no control character.
	return std::nullopt;
}

std::optional<HostKey> host_key(SDL_Scancode scancode, std::uint16_t modifiers)
{
	using frontends::HostCommand;
	// These keys are settled before the general modifier test, so F12, Scroll Lock and Print
	// Screen are the host's whatever else is held. A case that breaks out yields nothing further
	// down, which leaves plain Enter and Ctrl+Pause to the PC.
	switch (scancode) {
	case SDL_SCANCODE_RETURN:
		// Either Alt will do here, unlike in the PC's keys, where only the left one counts.
		if ((modifiers & KMOD_ALT) != 0) {
			return WindowCommand::Fullscreen;
		}
		break;
	case SDL_SCANCODE_PRINTSCREEN:
		return (modifiers & KMOD_SHIFT) != 0 ? HostCommand::Record : HostCommand::Screenshot;
	case SDL_SCANCODE_PAUSE:
		if ((modifiers & KMOD_CTRL) == 0) {
			return HostCommand::Pause;
		}
		break;
	case SDL_SCANCODE_SCROLLLOCK:
		return HostCommand::FastForward;
	case SDL_SCANCODE_F12:
		return HostCommand::Inspect;
	default:
		break;
	}
	// Leaves combinations such as Ctrl+F1 or Alt+F2 to the PC. Caps Lock and Num Lock are not in
	// the mask, so they do not disable the host's keys.
	if ((modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) {
		return std::nullopt;
	}
	const bool shift = (modifiers & KMOD_SHIFT) != 0;
	switch (scancode) {
	case SDL_SCANCODE_F1:
		// Shift+F1 falls through to the PC, as do Shift+F2 and Shift+F3; F4 is taken with Shift
		// and without.
		if (!shift) {
			return WindowCommand::Help;
		}
		break;
	case SDL_SCANCODE_F2:
		if (!shift) {
			return HostCommand::Pause;
		}
		break;
	case SDL_SCANCODE_F3:
		if (!shift) {
			return HostCommand::FastForward;
		}
		break;
	case SDL_SCANCODE_F4:
		return shift ? HostCommand::Record : HostCommand::Screenshot;
	default:
		break;
	}
	return std::nullopt;
}

bool is_modifier(SDL_Scancode scancode)
{
	// SDL numbers the left and right Ctrl, Shift, Alt and GUI keys consecutively, so one range
	// covers all eight; the lock keys lie outside it and are named singly.
	return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) || scancode == SDL_SCANCODE_CAPSLOCK
		|| scancode == SDL_SCANCODE_NUMLOCKCLEAR || scancode == SDL_SCANCODE_SCROLLLOCK;
}

} // namespace window
