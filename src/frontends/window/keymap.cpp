#include "frontends/window/keymap.h"


namespace window {

namespace {

struct ScanEntry {
	SDL_Scancode scancode;
	std::uint8_t scan;
};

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

// The words of one key: alone (or with Shift where it makes no difference), with Shift, with
// Ctrl, with Alt. 0 where the BIOS stores nothing.
struct Variants {
	SDL_Scancode scancode;
	std::uint16_t normal;
	std::uint16_t shift;
	std::uint16_t ctrl;
	std::uint16_t alt;
};

constexpr Variants special_keys[] = {
	{SDL_SCANCODE_F1, 0x3B00, 0x5400, 0x5E00, 0x6800},
	{SDL_SCANCODE_F2, 0x3C00, 0x5500, 0x5F00, 0x6900},
	{SDL_SCANCODE_F3, 0x3D00, 0x5600, 0x6000, 0x6A00},
	{SDL_SCANCODE_F4, 0x3E00, 0x5700, 0x6100, 0x6B00},
	{SDL_SCANCODE_F5, 0x3F00, 0x5800, 0x6200, 0x6C00},
	{SDL_SCANCODE_F6, 0x4000, 0x5900, 0x6300, 0x6D00},
	{SDL_SCANCODE_F7, 0x4100, 0x5A00, 0x6400, 0x6E00},
	{SDL_SCANCODE_F8, 0x4200, 0x5B00, 0x6500, 0x6F00},
	{SDL_SCANCODE_F9, 0x4300, 0x5C00, 0x6600, 0x7000},
	{SDL_SCANCODE_F10, 0x4400, 0x5D00, 0x6700, 0x7100},
	{SDL_SCANCODE_F11, 0x8500, 0x8700, 0x8900, 0x8B00},
	{SDL_SCANCODE_F12, 0x8600, 0x8800, 0x8A00, 0x8C00},
	// The grey cursor and editing keys of an enhanced keyboard.
	{SDL_SCANCODE_HOME, 0x47E0, 0x47E0, 0x77E0, 0x9700},
	{SDL_SCANCODE_UP, 0x48E0, 0x48E0, 0x8DE0, 0x9800},
	{SDL_SCANCODE_PAGEUP, 0x49E0, 0x49E0, 0x84E0, 0x9900},
	{SDL_SCANCODE_LEFT, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
	{SDL_SCANCODE_RIGHT, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
	{SDL_SCANCODE_END, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
	{SDL_SCANCODE_DOWN, 0x50E0, 0x50E0, 0x91E0, 0xA000},
	{SDL_SCANCODE_PAGEDOWN, 0x51E0, 0x51E0, 0x76E0, 0xA100},
	{SDL_SCANCODE_INSERT, 0x52E0, 0x52E0, 0x92E0, 0xA200},
	{SDL_SCANCODE_DELETE, 0x53E0, 0x53E0, 0x93E0, 0xA300},
	// The keypad with Num Lock off.
	{SDL_SCANCODE_KP_7, 0x4700, 0x4737, 0x7700, 0},
	{SDL_SCANCODE_KP_8, 0x4800, 0x4838, 0x8D00, 0},
	{SDL_SCANCODE_KP_9, 0x4900, 0x4939, 0x8400, 0},
	{SDL_SCANCODE_KP_4, 0x4B00, 0x4B34, 0x7300, 0},
	{SDL_SCANCODE_KP_5, 0x4C00, 0x4C35, 0x8F00, 0},
	{SDL_SCANCODE_KP_6, 0x4D00, 0x4D36, 0x7400, 0},
	{SDL_SCANCODE_KP_1, 0x4F00, 0x4F31, 0x7500, 0},
	{SDL_SCANCODE_KP_2, 0x5000, 0x5032, 0x9100, 0},
	{SDL_SCANCODE_KP_3, 0x5100, 0x5133, 0x7600, 0},
	{SDL_SCANCODE_KP_0, 0x5200, 0x5230, 0x9200, 0},
	{SDL_SCANCODE_KP_PERIOD, 0x5300, 0x532E, 0x9300, 0},
	{SDL_SCANCODE_KP_ENTER, 0xE00D, 0xE00D, 0xE00A, 0xA600},
	{SDL_SCANCODE_KP_DIVIDE, 0xE02F, 0xE02F, 0x9500, 0xA400},
	{SDL_SCANCODE_KP_MULTIPLY, 0x372A, 0x372A, 0x9600, 0x3700},
	{SDL_SCANCODE_KP_MINUS, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
	{SDL_SCANCODE_KP_PLUS, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
	{SDL_SCANCODE_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
	{SDL_SCANCODE_ESCAPE, 0x011B, 0x011B, 0x011B, 0x0100},
	{SDL_SCANCODE_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
	{SDL_SCANCODE_TAB, 0x0F09, 0x0F00, 0x9400, 0xA500},
	{SDL_SCANCODE_SPACE, 0x3920, 0x3920, 0x3920, 0x3920},
};

// Ctrl with the keys that give a control character.
struct ControlCharacter {
	SDL_Keycode keycode;
	std::uint8_t ascii;
};

constexpr ControlCharacter control_characters[] = {
	{SDLK_LEFTBRACKET, 0x1B}, {SDLK_BACKSLASH, 0x1C}, {SDLK_RIGHTBRACKET, 0x1D}, {SDLK_6, 0x1E},
	{SDLK_MINUS, 0x1F}, {SDLK_2, 0x00},
};

// Alt with the top row gives its own scan codes.
constexpr std::uint16_t alt_top_row(std::uint8_t scan)
{
	// 1..0, -, = (scan 02h..0Dh) become 78h..83h.
	return static_cast<std::uint16_t>((scan - 0x02 + 0x78) << 8);
}

const Variants* find_special(SDL_Scancode scancode)
{
	for (const Variants& v : special_keys) {
		if (v.scancode == scancode) {
			return &v;
		}
	}
	return nullptr;
}

bool is_keypad_with_num_lock_meaning(SDL_Scancode scancode)
{
	return (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) || scancode == SDL_SCANCODE_KP_PERIOD;
}

} // namespace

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
	if ((modifiers & (KMOD_CTRL | KMOD_LALT)) != 0) {
		return false;
	}
	if (is_keypad_with_num_lock_meaning(scancode)) {
		// With Num Lock on the keypad types digits; Shift turns it back to cursor keys.
		return (modifiers & KMOD_NUM) != 0 && (modifiers & KMOD_SHIFT) == 0;
	}
	const Variants* special = find_special(scancode);
	if (special != nullptr) {
		// Space and the keypad's operators type their character.
		return scancode == SDL_SCANCODE_SPACE || scancode == SDL_SCANCODE_KP_MULTIPLY
			|| scancode == SDL_SCANCODE_KP_MINUS || scancode == SDL_SCANCODE_KP_PLUS
			|| scancode == SDL_SCANCODE_KP_DIVIDE;
	}
	return pc_scan_code(scancode) != 0;
}

std::optional<machine::KeyPress> key_press(SDL_Scancode scancode, SDL_Keycode keycode, std::uint16_t modifiers)
{
	if (gives_text(scancode, modifiers)) {
		return std::nullopt;
	}
	const bool ctrl = (modifiers & KMOD_CTRL) != 0;
	const bool alt = (modifiers & KMOD_LALT) != 0;
	const bool shift = (modifiers & KMOD_SHIFT) != 0;
	if (scancode == SDL_SCANCODE_PAUSE && ctrl) {
		return machine::KeyPress{0x0000, true};
	}
	if (const Variants* special = find_special(scancode)) {
		std::uint16_t word = special->normal;
		if (alt) {
			word = special->alt;
		} else if (ctrl) {
			word = special->ctrl;
		} else if (shift) {
			word = special->shift;
		}
		// Num Lock with Shift gives the keypad's cursor meaning; without it the digits came as text.
		if (word == 0) {
			return std::nullopt;
		}
		return machine::KeyPress{word};
	}
	const std::uint8_t scan = pc_scan_code(scancode);
	if (scan == 0) {
		return std::nullopt;
	}
	if (alt) {
		if (scan >= 0x02 && scan <= 0x0D) {
			return machine::KeyPress{alt_top_row(scan)};
		}
		return machine::KeyPress{static_cast<std::uint16_t>(scan << 8)};
	}
	if (ctrl) {
		if (keycode >= SDLK_a && keycode <= SDLK_z) {
			return machine::KeyPress{static_cast<std::uint16_t>(scan << 8 | (keycode - SDLK_a + 1))};
		}
		for (const ControlCharacter& c : control_characters) {
			if (c.keycode == keycode) {
				return machine::KeyPress{static_cast<std::uint16_t>(scan << 8 | c.ascii)};
			}
		}
	}
	return std::nullopt;
}

} // namespace window
