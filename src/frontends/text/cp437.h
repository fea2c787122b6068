#pragma once
// Code page 437, the PC's character set, and Unicode: what the VGA font shows for each byte,
// and which byte a typed character is.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace frontends {

// The character the VGA font draws for code; the blank codes 00h, 20h and FFh are a space.
char32_t unicode_from_cp437(std::uint8_t code);

// The byte of a printable character (20h..7Eh, or one of the upper half's); nothing for
// control characters and characters the code page lacks.
std::optional<std::uint8_t> cp437_from_unicode(std::uint32_t code_point);

// Appends code point c to out as UTF-8.
void append_utf8(std::string& out, char32_t c);

// The code points of UTF-8 text (a malformed sequence gives what its bits say).
std::vector<std::uint32_t> decode_utf8(const char* text);

} // namespace frontends
