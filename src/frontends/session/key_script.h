#pragma once
// Key scripts: presses at emulated times, "KEY@SECONDS" items separated by spaces or commas,
// e.g. "Enter@2 Space@4.5,Up@6 x@9". KEY is one printable character, a key name (see
// key_for_name), or any word the BIOS stores as four hex digits and 'h', scan code first
// ("1E01h" is Ctrl+A); the last '@' of an item separates it from the time, so "@@1" types '@'.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "machine/bios/keyboard.h"
#include "machine/clock.h"

namespace frontends {

struct ScriptedKey {
	machine::KeyPress key;
	machine::Ticks at;
};

struct ScriptError {
	std::string item;   // the item as written
	std::string reason; // what is wrong with it
};

// The items of a list written as key scripts are: separated by spaces, commas, tabs or line
// breaks, empty items skipped.
std::vector<std::string_view> split_items(std::string_view list);

// The presses in the order written (presses at one time are typed in that order), or the
// first bad item.
std::variant<std::vector<ScriptedKey>, ScriptError> parse_key_script(std::string_view script);

// The presses as a script that parses back to exactly them: one item a line, times to the
// nanosecond (which pins down every tick), keys by name or character where one names the
// word exactly, else in hex.
std::string format_key_script(const std::vector<ScriptedKey>& keys);

} // namespace frontends
