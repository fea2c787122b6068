#pragma once
// The VGA font's characters (code page 437) as Unicode, for showing text screens as terminal
// text.

#include <cstdint>
#include <string>

namespace terminal {

// The character the VGA font draws for code; the blank codes 00h, 20h and FFh are a space.
char32_t cp437_character(std::uint8_t code);

// Appends code point c to out as UTF-8.
void append_utf8(std::string& out, char32_t c);

} // namespace terminal
