#include "frontends/web/keymap.h"

#include "frontends/common/cp437.h"

namespace web {

namespace {

struct ScanEntry {
	std::string_view code;
	std::uint8_t scan;
};

constexpr ScanEntry scan_codes[] = {
	{"Escape", 0x01}, {"Digit1", 0x02}, {"Digit2", 0x03}, {"Digit3", 0x04}, {"Digit4", 0x05},
	{"Digit5", 0x06}, {"Digit6", 0x07}, {"Digit7", 0x08}, {"Digit8", 0x09}, {"Digit9", 0x0A},
	{"Digit0", 0x0B}, {"Minus", 0x0C}, {"Equal", 0x0D}, {"Backspace", 0x0E}, {"Tab", 0x0F},
	{"KeyQ", 0x10}, {"KeyW", 0x11}, {"KeyE", 0x12}, {"KeyR", 0x13}, {"KeyT", 0x14}, {"KeyY", 0x15},
	{"KeyU", 0x16}, {"KeyI", 0x17}, {"KeyO", 0x18}, {"KeyP", 0x19}, {"BracketLeft", 0x1A},
	{"BracketRight", 0x1B}, {"Enter", 0x1C}, {"KeyA", 0x1E}, {"KeyS", 0x1F}, {"KeyD", 0x20},
	{"KeyF", 0x21}, {"KeyG", 0x22}, {"KeyH", 0x23}, {"KeyJ", 0x24}, {"KeyK", 0x25}, {"KeyL", 0x26},
	{"Semicolon", 0x27}, {"Quote", 0x28}, {"Backquote", 0x29}, {"Backslash", 0x2B}, {"KeyZ", 0x2C},
	{"KeyX", 0x2D}, {"KeyC", 0x2E}, {"KeyV", 0x2F}, {"KeyB", 0x30}, {"KeyN", 0x31}, {"KeyM", 0x32},
	{"Comma", 0x33}, {"Period", 0x34}, {"Slash", 0x35}, {"NumpadMultiply", 0x37}, {"Space", 0x39},
	{"F1", 0x3B}, {"F2", 0x3C}, {"F3", 0x3D}, {"F4", 0x3E}, {"F5", 0x3F}, {"F6", 0x40}, {"F7", 0x41},
	{"F8", 0x42}, {"F9", 0x43}, {"F10", 0x44}, {"Numpad7", 0x47}, {"Numpad8", 0x48}, {"Numpad9", 0x49},
	{"NumpadSubtract", 0x4A}, {"Numpad4", 0x4B}, {"Numpad5", 0x4C}, {"Numpad6", 0x4D},
	{"NumpadAdd", 0x4E}, {"Numpad1", 0x4F}, {"Numpad2", 0x50}, {"Numpad3", 0x51}, {"Numpad0", 0x52},
	{"NumpadDecimal", 0x53}, {"IntlBackslash", 0x56}, {"F11", 0x57}, {"F12", 0x58},
	{"NumpadEnter", 0xE0}, {"NumpadDivide", 0xE0},
};

// The words of one key: alone (or with Shift where it makes no difference), with Shift, with
// Ctrl, with Alt. 0 where the BIOS stores nothing.
struct Variants {
	std::string_view code;
	std::uint16_t normal;
	std::uint16_t shift;
	std::uint16_t ctrl;
	std::uint16_t alt;
};

constexpr Variants special_keys[] = {
	{"F1", 0x3B00, 0x5400, 0x5E00, 0x6800},
	{"F2", 0x3C00, 0x5500, 0x5F00, 0x6900},
	{"F3", 0x3D00, 0x5600, 0x6000, 0x6A00},
	{"F4", 0x3E00, 0x5700, 0x6100, 0x6B00},
	{"F5", 0x3F00, 0x5800, 0x6200, 0x6C00},
	{"F6", 0x4000, 0x5900, 0x6300, 0x6D00},
	{"F7", 0x4100, 0x5A00, 0x6400, 0x6E00},
	{"F8", 0x4200, 0x5B00, 0x6500, 0x6F00},
	{"F9", 0x4300, 0x5C00, 0x6600, 0x7000},
	{"F10", 0x4400, 0x5D00, 0x6700, 0x7100},
	{"F11", 0x8500, 0x8700, 0x8900, 0x8B00},
	{"F12", 0x8600, 0x8800, 0x8A00, 0x8C00},
	// The grey cursor and editing keys of an enhanced keyboard.
	{"Home", 0x47E0, 0x47E0, 0x77E0, 0x9700},
	{"ArrowUp", 0x48E0, 0x48E0, 0x8DE0, 0x9800},
	{"PageUp", 0x49E0, 0x49E0, 0x84E0, 0x9900},
	{"ArrowLeft", 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
	{"ArrowRight", 0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
	{"End", 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
	{"ArrowDown", 0x50E0, 0x50E0, 0x91E0, 0xA000},
	{"PageDown", 0x51E0, 0x51E0, 0x76E0, 0xA100},
	{"Insert", 0x52E0, 0x52E0, 0x92E0, 0xA200},
	{"Delete", 0x53E0, 0x53E0, 0x93E0, 0xA300},
	// The keypad as cursor keys; when it types digits the browser says so in the key.
	{"Numpad7", 0x4700, 0x4700, 0x7700, 0},
	{"Numpad8", 0x4800, 0x4800, 0x8D00, 0},
	{"Numpad9", 0x4900, 0x4900, 0x8400, 0},
	{"Numpad4", 0x4B00, 0x4B00, 0x7300, 0},
	{"Numpad5", 0x4C00, 0x4C00, 0x8F00, 0},
	{"Numpad6", 0x4D00, 0x4D00, 0x7400, 0},
	{"Numpad1", 0x4F00, 0x4F00, 0x7500, 0},
	{"Numpad2", 0x5000, 0x5000, 0x9100, 0},
	{"Numpad3", 0x5100, 0x5100, 0x7600, 0},
	{"Numpad0", 0x5200, 0x5200, 0x9200, 0},
	{"NumpadDecimal", 0x5300, 0x5300, 0x9300, 0},
	{"NumpadEnter", 0xE00D, 0xE00D, 0xE00A, 0xA600},
	{"NumpadDivide", 0xE02F, 0xE02F, 0x9500, 0xA400},
	{"NumpadMultiply", 0x372A, 0x372A, 0x9600, 0x3700},
	{"NumpadSubtract", 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
	{"NumpadAdd", 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
	{"Enter", 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
	{"Escape", 0x011B, 0x011B, 0x011B, 0x0100},
	{"Backspace", 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
	{"Tab", 0x0F09, 0x0F00, 0x9400, 0xA500},
	{"Space", 0x3920, 0x3920, 0x3920, 0x3920},
};

// Ctrl with the keys that give a control character, by the character the layout puts there
// (either of its two).
struct ControlCharacter {
	char unshifted;
	char shifted;
	std::uint8_t ascii;
};

constexpr ControlCharacter control_characters[] = {
	{'[', '{', 0x1B}, {'\\', '|', 0x1C}, {']', '}', 0x1D}, {'6', '^', 0x1E}, {'-', '_', 0x1F}, {'2', '@', 0x00},
};

constexpr std::string_view modifier_keys[] = {
	"ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight", "MetaLeft",
	"MetaRight", "OSLeft", "OSRight", "CapsLock", "NumLock", "ScrollLock", "AltGraph", "ContextMenu",
};

const Variants* find_special(std::string_view code)
{
	for (const Variants& v : special_keys) {
		if (v.code == code) {
			return &v;
		}
	}
	return nullptr;
}

// The one character key stands for, or nothing when it names a key ("Enter", "Dead") or
// holds more than one character.
std::optional<std::uint32_t> single_character(std::string_view key)
{
	if (key.empty()) {
		return std::nullopt;
	}
	const auto lead = static_cast<unsigned char>(key[0]);
	const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
	if (length == 0 || key.size() != length) {
		return std::nullopt;
	}
	std::uint32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
	for (std::size_t i = 1; i < length; ++i) {
		const auto next = static_cast<unsigned char>(key[i]);
		if ((next & 0xC0) != 0x80) {
			return std::nullopt;
		}
		c = c << 6 | (next & 0x3Fu);
	}
	if (c < 0x20 || c == 0x7F) {
		return std::nullopt;
	}
	return c;
}

machine::KeyPress word(std::uint8_t scan, std::uint8_t ascii)
{
	return machine::KeyPress{static_cast<std::uint16_t>(scan << 8 | ascii)};
}

} // namespace

std::uint8_t pc_scan_code(std::string_view code)
{
	for (const ScanEntry& entry : scan_codes) {
		if (entry.code == code) {
			return entry.scan;
		}
	}
	return 0;
}

MappedKey map_key(std::string_view code, std::string_view key, std::uint8_t modifiers)
{
	MappedKey mapped;
	for (const std::string_view m : modifier_keys) {
		if (code == m) {
			mapped.modifier = true;
			if (code == "ScrollLock") {
				// Scroll Lock only lights a lamp on a PC; here it runs the PC faster.
				mapped.host = HostKey::FastForward;
			}
			return mapped;
		}
	}
	const bool alt_graph = (modifiers & ModAltGraph) != 0;
	const bool ctrl = !alt_graph && (modifiers & ModCtrl) != 0;
	const bool alt = !alt_graph && (modifiers & ModAlt) != 0;
	const bool shift = (modifiers & ModShift) != 0;
	if (code == "Pause") {
		if (ctrl) {
			mapped.press = machine::KeyPress{0x0000, true};
		} else {
			mapped.host = HostKey::Pause;
		}
		return mapped;
	}

	const std::uint8_t scan = pc_scan_code(code);
	const std::optional<std::uint32_t> character = single_character(key);
	// A key that types a character: the character from the layout, the scan code from the
	// position. The keypad types digits only when the browser says it does (Num Lock).
	if (!ctrl && !alt && scan != 0 && character) {
		if (const auto byte = frontends::cp437_from_unicode(*character)) {
			mapped.press = word(scan, *byte);
		}
		return mapped;
	}
	if (const Variants* special = find_special(code)) {
		std::uint16_t bios_word = special->normal;
		if (alt) {
			bios_word = special->alt;
		} else if (ctrl) {
			bios_word = special->ctrl;
		} else if (shift) {
			bios_word = special->shift;
		}
		if (bios_word != 0) {
			mapped.press = machine::KeyPress{bios_word};
		}
		return mapped;
	}
	if (scan == 0) {
		return mapped;
	}
	if (alt) {
		// Alt with the top row 1..0, -, = (scan 02h..0Dh) gives scan codes 78h..83h.
		if (scan >= 0x02 && scan <= 0x0D) {
			mapped.press = machine::KeyPress{static_cast<std::uint16_t>((scan - 0x02 + 0x78) << 8)};
		} else {
			mapped.press = word(scan, 0);
		}
		return mapped;
	}
	if (ctrl && character) {
		const std::uint32_t c = *character;
		if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
			mapped.press = word(scan, static_cast<std::uint8_t>((c | 0x20) - 'a' + 1));
			return mapped;
		}
		for (const ControlCharacter& control : control_characters) {
			if (c == static_cast<std::uint32_t>(control.unshifted) || c == static_cast<std::uint32_t>(control.shifted)) {
				mapped.press = word(scan, control.ascii);
				return mapped;
			}
		}
	}
	return mapped;
}

} // namespace web
