#pragma once
// User input as messages show it: an argument, a key script item or a file name may hold any
// bytes, and printed raw a control byte could move the cursor, retitle the window or worse on
// the user's terminal.

#include <cstddef>
#include <string>
#include <string_view>

namespace frontends {

namespace escaped_detail {

// The length of the well-formed UTF-8 character at the start of s that is no control
// (U+00A0 and up, no surrogate, no overlong form), or 0.
inline std::size_t printable_utf8_length(std::string_view s)
{
	const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
	const unsigned char lead = byte(0);
	std::size_t length = 0;
	char32_t code = 0;
	if (lead >= 0xC2 && lead <= 0xDF) {
		length = 2;
		code = lead & 0x1Fu;
	} else if (lead >= 0xE0 && lead <= 0xEF) {
		length = 3;
		code = lead & 0x0Fu;
	} else if (lead >= 0xF0 && lead <= 0xF4) {
		length = 4;
		code = lead & 0x07u;
	} else {
		return 0;
	}
	if (s.size() < length) {
		return 0;
	}
	for (std::size_t i = 1; i < length; ++i) {
		if ((byte(i) & 0xC0) != 0x80) {
			return 0;
		}
		code = code << 6 | (byte(i) & 0x3Fu);
	}
	const char32_t smallest = length == 2 ? 0xA0 : length == 3 ? 0x800 : 0x10000;
	if (code < smallest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
		return 0;
	}
	return length;
}

} // namespace escaped_detail

// text with printable ASCII and well-formed UTF-8 characters as they are; every other byte
// (controls, DEL, C1 controls, broken UTF-8) as \xHH, and a backslash as \\, so that what is
// shown always reads back to the bytes given.
inline std::string escaped(std::string_view text)
{
	static constexpr char Hex[] = "0123456789abcdef";
	std::string out;
	out.reserve(text.size());
	std::size_t i = 0;
	while (i < text.size()) {
		const auto b = static_cast<unsigned char>(text[i]);
		if (b == '\\') {
			out += "\\\\";
			++i;
		} else if (b >= 0x20 && b < 0x7F) {
			out += static_cast<char>(b);
			++i;
		} else if (const std::size_t n = escaped_detail::printable_utf8_length(text.substr(i)); n != 0) {
			out += text.substr(i, n);
			i += n;
		} else {
			out += "\\x";
			out += Hex[b >> 4];
			out += Hex[b & 0x0F];
			++i;
		}
	}
	return out;
}

} // namespace frontends
