#pragma once
// Keys by name, as the BIOS of a US keyboard stores them.

#include <optional>
#include <string>
#include <string_view>

#include "machine/bios/keyboard.h"

namespace machine {

// A printable ASCII character (20h..7Eh) as typed, with Shift where it needs it.
std::optional<KeyPress> key_for_character(char c);

// Enter, Esc, Space, Tab, Backspace, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
// F1..F12, Ctrl-C and Ctrl-Break, in any case. The cursor keys are the grey ones.
std::optional<KeyPress> key_for_name(std::string_view name);

// A readable name for a buffer word, for messages and traces.
std::string key_word_name(std::uint16_t word);

} // namespace machine
