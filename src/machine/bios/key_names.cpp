/*
 * Translates between characters or key names and the words of the keyboard buffer, by linear
 * search of two constant tables. Named keys take their words from key_word with no shift held, in
 * both directions, so the two agree; characters pair their table's scan code with their own ASCII.
 * Going back from a word to a name tries the names first, then the low byte, then hex.
 */
#include "machine/bios/key_names.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "machine/bios/enhanced_keys.h"

namespace machine {

namespace {

// Scan codes of the US layout for 20h..7Eh, unshifted and shifted alike.
struct CharacterKey {
	char unshifted;
	char shifted;
	std::uint8_t scan;
};

constexpr std::array<CharacterKey, 47> character_keys = {{
	{'1', '!', 0x02}, {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
	{'6', '^', 0x07}, {'7', '&', 0x08}, {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
	{'-', '_', 0x0C}, {'=', '+', 0x0D}, {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
	{'r', 'R', 0x13}, {'t', 'T', 0x14}, {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
	{'o', 'O', 0x18}, {'p', 'P', 0x19}, {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
	{'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
	{'j', 'J', 0x24}, {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
	{'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
	{'v', 'V', 0x2F}, {'b', 'B', 0x30}, {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
	{'.', '>', 0x34}, {'/', '?', 0x35},
}};

struct NamedKey {
	const char* name;
	PcKey key;
};

// The cursor keys by these names are the grey ones.
constexpr std::array<NamedKey, 27> named_keys = {{
	{"Enter", PcKey::Enter}, {"Esc", PcKey::Escape}, {"Space", PcKey::Space}, {"Tab", PcKey::Tab},
	{"Backspace", PcKey::Backspace}, {"Up", PcKey::Up}, {"Down", PcKey::Down}, {"Left", PcKey::Left},
	{"Right", PcKey::Right}, {"Home", PcKey::Home}, {"End", PcKey::End}, {"PgUp", PcKey::PageUp},
	{"PgDn", PcKey::PageDown}, {"Ins", PcKey::Insert}, {"Del", PcKey::Delete}, {"F1", PcKey::F1},
	{"F2", PcKey::F2}, {"F3", PcKey::F3}, {"F4", PcKey::F4}, {"F5", PcKey::F5}, {"F6", PcKey::F6},
	{"F7", PcKey::F7}, {"F8", PcKey::F8}, {"F9", PcKey::F9}, {"F10", PcKey::F10}, {"F11", PcKey::F11},
	{"F12", PcKey::F12},
}};

constexpr std::uint16_t CtrlC = 0x2E03;

bool same_name(std::string_view a, std::string_view b)
{
	if (a.size() != b.size()) {
		return false;
	}
	for (std::size_t i = 0; i < a.size(); ++i) {
		// The casts matter: std::tolower is undefined for a negative char other than EOF.
		if (std::tolower(static_cast<unsigned char>(a[i]))
			!= std::tolower(static_cast<unsigned char>(b[i]))) {
			return false;
		}
	}
	return true;
}

} // namespace

std::optional<KeyPress> key_for_character(char c)
{
	if (c == ' ') {
		return KeyPress{0x3920};
	}
	for (const auto& key : character_keys) {
		if (c == key.unshifted || c == key.shifted) {
			// Scan code in the high byte, the character itself in the low one: 'a' gives 1E61h and
			// 'A' 1E41h.
			return KeyPress{static_cast<std::uint16_t>(key.scan << 8 | static_cast<unsigned char>(c))};
		}
	}
	return std::nullopt;
}

std::optional<KeyPress> key_for_name(std::string_view name)
{
	for (const auto& key : named_keys) {
		if (same_name(name, key.name)) {
			return KeyPress{key_word(key.key, {})};
		}
	}
	if (same_name(name, "Ctrl-C")) {
		return KeyPress{CtrlC};
	}
	if (same_name(name, "Ctrl-Break")) {
		// The flag, not the word, marks the break: KeyboardBuffer::type empties the buffer when it
		// sees it.
		return KeyPress{0x0000, true};
	}
	return std::nullopt;
}

std::string key_word_name(std::uint16_t word)
{
	// Names come before the ASCII test because keys such as Space (3920h) and Enter (1C0Dh) have
	// low bytes outside its range and would end up as hex.
	for (const auto& key : named_keys) {
		if (key_word(key.key, {}) == word) {
			return key.name;
		}
	}
	if (word == CtrlC) {
		return "Ctrl-C";
	}
	const auto ascii = static_cast<unsigned char>(word & 0xFF);
	// The scan code is dropped here, so 0837h from the top row and 4737h from the keypad both read
	// "7".
	if (ascii > 0x20 && ascii < 0x7F) {
		return std::string(1, static_cast<char>(ascii));
	}
	char text[8];
	// Four hex digits, the h and the terminator take 6 of the 8 bytes: Alt-F1 gives "6800h".
	std::snprintf(text, sizeof text, "%04Xh", word);
	return text;
}

} // namespace machine
