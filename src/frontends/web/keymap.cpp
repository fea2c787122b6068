/*
 * Turns one key event of the browser into the word the PC's BIOS would store, a request to the
 * page itself, or nothing. map_key tries its cases in a fixed order, and the first that claims the
 * key settles the result: modifiers and locks, the page's own keys, typed characters, keys of the
 * special table, then Alt and Ctrl with the remaining keys. The order matters because several keys
 * stand in both tables. The tables are constant and searched from the front, so nothing is kept
 * between calls.
 */
#include "frontends/web/keymap.h"

#include "frontends/text/cp437.h"
#include "machine/bios/enhanced_keys.h"

namespace web {

namespace {

struct ScanEntry {
	std::string_view code;
	std::uint8_t scan;
};

// The arrows, Home, Insert and the like are absent, so their scan code comes out as 0 and only
// special_keys can give them a word.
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

// The keys whose words come from the BIOS's own table rather than from a character.
struct SpecialKey {
	std::string_view code;
	machine::PcKey key;
};

// Space and the keypad are in scan_codes too, and a plain character goes that way first: Space
// with key " " becomes 0x3920. Their entries here serve when Ctrl or Alt is held, or when key is a
// name such as "Home".
constexpr SpecialKey special_keys[] = {
	{"F1", machine::PcKey::F1}, {"F2", machine::PcKey::F2}, {"F3", machine::PcKey::F3},
	{"F4", machine::PcKey::F4}, {"F5", machine::PcKey::F5}, {"F6", machine::PcKey::F6},
	{"F7", machine::PcKey::F7}, {"F8", machine::PcKey::F8}, {"F9", machine::PcKey::F9},
	{"F10", machine::PcKey::F10}, {"F11", machine::PcKey::F11}, {"F12", machine::PcKey::F12},
	{"Home", machine::PcKey::Home}, {"ArrowUp", machine::PcKey::Up}, {"PageUp", machine::PcKey::PageUp},
	{"ArrowLeft", machine::PcKey::Left}, {"ArrowRight", machine::PcKey::Right}, {"End", machine::PcKey::End},
	{"ArrowDown", machine::PcKey::Down}, {"PageDown", machine::PcKey::PageDown},
	{"Insert", machine::PcKey::Insert}, {"Delete", machine::PcKey::Delete},
	{"Numpad7", machine::PcKey::Keypad7}, {"Numpad8", machine::PcKey::Keypad8},
	{"Numpad9", machine::PcKey::Keypad9}, {"Numpad4", machine::PcKey::Keypad4},
	{"Numpad5", machine::PcKey::Keypad5}, {"Numpad6", machine::PcKey::Keypad6},
	{"Numpad1", machine::PcKey::Keypad1}, {"Numpad2", machine::PcKey::Keypad2},
	{"Numpad3", machine::PcKey::Keypad3}, {"Numpad0", machine::PcKey::Keypad0},
	{"NumpadDecimal", machine::PcKey::KeypadPeriod}, {"NumpadEnter", machine::PcKey::KeypadEnter},
	{"NumpadDivide", machine::PcKey::KeypadDivide}, {"NumpadMultiply", machine::PcKey::KeypadMultiply},
	{"NumpadSubtract", machine::PcKey::KeypadMinus}, {"NumpadAdd", machine::PcKey::KeypadPlus},
	{"Enter", machine::PcKey::Enter}, {"Escape", machine::PcKey::Escape},
	{"Backspace", machine::PcKey::Backspace}, {"Tab", machine::PcKey::Tab}, {"Space", machine::PcKey::Space},
};

constexpr std::string_view modifier_keys[] = {
	"ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight", "MetaLeft",
	"MetaRight", "OSLeft", "OSRight", "CapsLock", "NumLock", "ScrollLock", "AltGraph", "ContextMenu",
};

std::optional<machine::PcKey> find_special(std::string_view code)
{
	for (const SpecialKey& special : special_keys) {
		if (special.code == code) {
			return special.key;
		}
	}
	return std::nullopt;
}

// The one character key stands for, or nothing when it names a key ("Enter", "Dead") or
// holds more than one character.
std::optional<std::uint32_t> single_character(std::string_view key)
{
	if (key.empty()) {
		return std::nullopt;
	}
	const auto lead = static_cast<unsigned char>(key[0]);
	// The length of the UTF-8 sequence as its first byte announces it. A continuation byte (0x80
	// to 0xBF) cannot begin one and gives 0.
	const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
	// This is what tells names from characters: "Enter" begins with a one-byte character but is
	// five bytes long.
	if (length == 0 || key.size() != length) {
		return std::nullopt;
	}
	// The mask strips the length bits from the first byte, and each later byte adds six bits. For
	// C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 is 0xE9, é.
	std::uint32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
	for (std::size_t i = 1; i < length; ++i) {
		const auto next = static_cast<unsigned char>(key[i]);
		if ((next & 0xC0) != 0x80) {
			return std::nullopt;
		}
		c = c << 6 | (next & 0x3Fu);
	}
	// Control codes are not typed characters; Ctrl combinations get theirs at the end of map_key.
	if (c < 0x20 || c == 0x7F) {
		return std::nullopt;
	}
	return c;
}

// Scan code in the high byte, character in the low one: 0x1E and 0x61 give 0x1E61.
machine::KeyPress word(std::uint8_t scan, std::uint8_t ascii)
{
	return machine::KeyPress{static_cast<std::uint16_t>(scan << 8 | ascii)};
}

} // namespace

// No entry holds 0, so 0 can only mean that the key was not found.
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
	// AltGr can be reported together with Ctrl and Alt. Unless it cancels them here, a character
	// from the third level would fail the typed character test below.
	const bool alt_graph = (modifiers & ModAltGraph) != 0;
	const bool ctrl = !alt_graph && (modifiers & ModCtrl) != 0;
	const bool alt = !alt_graph && (modifiers & ModAlt) != 0;
	const bool shift = (modifiers & ModShift) != 0;
	if (code == "PrintScreen") {
		// A PC's BIOS prints the screen at this key and stores no key; here it saves it.
		mapped.host = HostKey::Screenshot;
		return mapped;
	}
	if (code == "Pause") {
		if (ctrl) {
			// The word is 0 but press is still set, so callers must test the optional and not the
			// word.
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
		// A character outside code page 437, such as the euro sign, gives no press, and the return
		// below keeps it from being tried as a special key.
		if (const auto byte = frontends::cp437_from_unicode(*character)) {
			mapped.press = word(scan, *byte);
		}
		return mapped;
	}
	if (const std::optional<machine::PcKey> special = find_special(code)) {
		// The browser has applied Num Lock already: a keypad digit key that typed no digit is
		// a cursor key, whatever Shift says.
		const bool shift_counts = !machine::is_keypad_digit(*special);
		// A word of 0 means the BIOS stores nothing for this combination. The key is dropped here
		// and does not go on to the Alt and Ctrl cases.
		if (const std::uint16_t bios_word = machine::key_word(*special, {shift && shift_counts, ctrl, alt})) {
			mapped.press = machine::KeyPress{bios_word};
		}
		return mapped;
	}
	if (scan == 0) {
		return mapped;
	}
	// Alt is tested before Ctrl, so with both held Alt decides. The word comes from the position
	// alone, whatever the layout typed.
	if (alt) {
		mapped.press = machine::KeyPress{machine::alt_key_word(scan)};
		return mapped;
	}
	// The letter follows the layout and the scan code the position, as for plain typing: 0x03 from
	// the key at KeyC gives 0x2E03. A character without a control code leaves the result empty.
	if (ctrl && character) {
		if (const auto control = machine::control_character(*character)) {
			mapped.press = word(scan, *control);
		}
	}
	return mapped;
}

} // namespace web
