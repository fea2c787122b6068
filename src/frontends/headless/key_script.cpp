/*
 * Splits a script at spaces, tabs, commas and line breaks, then turns each item into a key and the
 * time to press it, in ticks. The first item that fails ends the parse with its text and the
 * reason, so the caller gets either the whole list or one error. Keys keep the script's order and
 * are not sorted by time; an empty script gives an empty list.
 */
#include "frontends/headless/key_script.h"

#include "frontends/common/seconds.h"
#include "machine/bios/key_names.h"

namespace headless {

namespace {

bool is_separator(char c)
{
	return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::variant<std::vector<ScriptedKey>, ScriptError> parse_key_script(std::string_view script)
{
	std::vector<ScriptedKey> keys;
	std::size_t i = 0;
	while (i < script.size()) {
		if (is_separator(script[i])) {
			++i;
			continue;
		}
		std::size_t end = i;
		while (end < script.size() && !is_separator(script[end])) {
			++end;
		}
		const std::string_view item = script.substr(i, end - i);
		i = end;

		// The last '@' divides the item, so "@@2" names the key '@' at 2 seconds.
		const std::size_t at = item.rfind('@');
		if (at == std::string_view::npos) {
			return ScriptError{std::string(item), "expected KEY@SECONDS"};
		}
		const std::string_view name = item.substr(0, at);
		const std::string_view when = item.substr(at + 1);
		if (name.empty()) {
			return ScriptError{std::string(item), "no key before '@'"};
		}
		std::optional<machine::KeyPress> key;
		if (name.size() == 1) {
			key = machine::key_for_character(name[0]);
		} else {
			key = machine::key_for_name(name);
		}
		if (!key) {
			return ScriptError{std::string(item), "unknown key '" + std::string(name) + "'"};
		}
		const auto ticks = frontends::parse_seconds(when);
		if (!ticks) {
			return ScriptError{std::string(item), "'" + std::string(when) + "' is not a time in seconds"};
		}
		keys.push_back({*key, *ticks});
	}
	return keys;
}

} // namespace headless
