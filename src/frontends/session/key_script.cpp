/*
 * Turns key scripts into timed presses and back again. Parsing cuts the text into items, splits
 * each at its last '@', resolves the key before it and the time after it, and gives up at the
 * first item that fails, so no partial list comes out. Formatting goes the other way and checks a
 * name it wants to write by resolving it with the parser's own lookup, so a change to how keys are
 * resolved also changes what gets written.
 */
#include "frontends/session/key_script.h"

#include "frontends/text/escaped.h"
#include "frontends/text/seconds.h"
#include "machine/bios/key_names.h"

namespace frontends {

namespace {

bool is_separator(char c)
{
	return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r';
}

int hex_digit(char c)
{
	if (c >= '0' && c <= '9') {
		return c - '0';
	}
	if (c >= 'a' && c <= 'f') {
		return c - 'a' + 10;
	}
	if (c >= 'A' && c <= 'F') {
		return c - 'A' + 10;
	}
	return -1;
}

// "1E01h": a buffer word written out, scan code then ASCII.
std::optional<machine::KeyPress> key_for_word(std::string_view name)
{
	if (name.size() != 5 || (name[4] != 'h' && name[4] != 'H')) {
		return std::nullopt;
	}
	std::uint16_t word = 0;
	for (std::size_t i = 0; i < 4; ++i) {
		const int digit = hex_digit(name[i]);
		if (digit < 0) {
			return std::nullopt;
		}
		// Four digits fill the 16 bits exactly: "1E01h" goes through 1, 1E and 1E0 to 1E01, and
		// the scan code ends up in the high byte.
		word = static_cast<std::uint16_t>(word << 4 | digit);
	}
	return machine::KeyPress{word};
}

// The order decides: a single character goes to the character lookup alone, and a longer name is
// tried as a key name before it is read as hex.
std::optional<machine::KeyPress> key_for(std::string_view name)
{
	if (name.size() == 1) {
		return machine::key_for_character(name[0]);
	}
	if (auto key = machine::key_for_name(name)) {
		return key;
	}
	return key_for_word(name);
}

// Digits are filled in from the right, lowest four bits first, and leading zeros stay, since
// key_for_word accepts exactly four: 0x0E08 gives "0E08h".
std::string word_in_hex(std::uint16_t word)
{
	static const char digits[] = "0123456789ABCDEF";
	std::string text(4, '0');
	for (int i = 3; i >= 0; --i) {
		text[static_cast<std::size_t>(i)] = digits[word & 0xF];
		word = static_cast<std::uint16_t>(word >> 4);
	}
	return text + "h";
}

std::string key_text(const machine::KeyPress& key)
{
	// The flag decides before the word is looked at.
	if (key.ctrl_break) {
		return "Ctrl-Break";
	}
	// A name or character is used only where it reads back as this very word: a character
	// typed on another layout keeps its own scan code, and a separator cannot stand alone.
	const std::string name = machine::key_word_name(key.word);
	const bool readable = !name.empty() && !(name.size() == 1 && is_separator(name[0]));
	if (readable) {
		const auto back = key_for(name);
		if (back && *back == key) {
			return name;
		}
	}
	return word_in_hex(key.word);
}

} // namespace

// The items are views into list, so its text must outlive them.
std::vector<std::string_view> split_items(std::string_view list)
{
	std::vector<std::string_view> items;
	std::size_t i = 0;
	while (i < list.size()) {
		if (is_separator(list[i])) {
			++i;
			continue;
		}
		std::size_t end = i;
		while (end < list.size() && !is_separator(list[end])) {
			++end;
		}
		items.push_back(list.substr(i, end - i));
		i = end;
	}
	return items;
}

std::variant<std::vector<ScriptedKey>, ScriptError> parse_key_script(std::string_view script)
{
	std::vector<ScriptedKey> keys;
	for (const std::string_view item : split_items(script)) {
		const std::size_t at = item.rfind('@');
		if (at == std::string_view::npos) {
			return ScriptError{std::string(item), "expected KEY@SECONDS"};
		}
		const std::string_view name = item.substr(0, at);
		const std::string_view when = item.substr(at + 1);
		if (name.empty()) {
			return ScriptError{std::string(item), "no key before '@'"};
		}
		const std::optional<machine::KeyPress> key = key_for(name);
		if (!key) {
			return ScriptError{std::string(item), "unknown key '" + frontends::escaped(name) + "'"};
		}
		const auto ticks = frontends::parse_seconds(when);
		if (!ticks) {
			return ScriptError{std::string(item), "'" + frontends::escaped(when) + "' is not a time in seconds"};
		}
		keys.push_back({*key, *ticks});
	}
	return keys;
}

std::string format_key_script(const std::vector<ScriptedKey>& keys)
{
	std::string script;
	for (const ScriptedKey& key : keys) {
		script += key_text(key.key) + "@" + frontends::format_seconds_exactly(key.at) + "\n";
	}
	return script;
}

} // namespace frontends
