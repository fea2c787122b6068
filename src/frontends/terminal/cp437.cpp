/*
 * Turns a byte of text-screen memory into the Unicode character that matches its glyph, and writes
 * code points out as UTF-8. The lookup uses a table at each end of the 256 codes and passes the
 * ASCII between them through unchanged, so it has an answer for each byte. The encoder does not
 * depend on the lookup: it appends to whatever the caller has gathered so far.
 */
#include "frontends/terminal/cp437.h"

#include <array>

namespace terminal {

namespace {

// 00h-1Fh are the font's symbols, not control characters; 20h-7Eh are ASCII.
constexpr std::array<char16_t, 32> low_symbols = {
	u' ', u'☺', u'☻', u'♥', u'♦', u'♣', u'♠', u'•', u'◘', u'○', u'◙', u'♂', u'♀', u'♪', u'♫', u'☼',
	u'►', u'◄', u'↕', u'‼', u'¶', u'§', u'▬', u'↨', u'↑', u'↓', u'→', u'←', u'∟', u'↔', u'▲', u'▼'};

// Starts at 7Fh, not 80h, because DEL has a glyph too: E1h is entry 98, the ß, and FFh is the
// last, entry 128.
constexpr std::array<char16_t, 129> high_symbols = {
	u'⌂', // 7Fh
	u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä', u'Å',
	u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥', u'₧', u'ƒ',
	u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼', u'¡', u'«', u'»',
	u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',
	u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧',
	u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀',
	u'α', u'ß', u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ', u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩',
	u'≡', u'±', u'≥', u'≤', u'⌠', u'⌡', u'÷', u'≈', u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■', u' '};

} // namespace

char32_t cp437_character(std::uint8_t code)
{
	if (code < 0x20) {
		return low_symbols[code];
	}
	if (code < 0x7F) {
		return code;
	}
	return high_symbols[static_cast<std::size_t>(code - 0x7F)];
}

void append_utf8(std::string& out, char32_t c)
{
	const auto byte = [&](char32_t b) { out.push_back(static_cast<char>(b)); };
	if (c < 0x80) {
		byte(c);
	} else if (c < 0x800) {
		// Two bytes carry 5 and 6 bits: é, E9h, becomes C3h A9h.
		byte(0xC0 | c >> 6);
		byte(0x80 | (c & 0x3F));
	} else if (c < 0x10000) {
		// Three bytes carry 4, 6 and 6 bits, which covers the box and block characters: █, 2588h,
		// becomes E2h 96h 88h.
		byte(0xE0 | c >> 12);
		byte(0x80 | (c >> 6 & 0x3F));
		byte(0x80 | (c & 0x3F));
	} else {
		byte(0xF0 | c >> 18);
		byte(0x80 | (c >> 12 & 0x3F));
		byte(0x80 | (c >> 6 & 0x3F));
		byte(0x80 | (c & 0x3F));
	}
}

} // namespace terminal
