/*
 * Translates between the font's byte codes, Unicode code points and UTF-8. Byte to character is an
 * index into one of two tables, with ASCII passed through between them. Character to byte is a
 * linear search of the upper table, so the order of its entries is the mapping in both directions.
 * The UTF-8 functions use no table.
 */
#include "frontends/text/cp437.h"

#include <array>

namespace frontends {

namespace {

// 00h-1Fh are the font's symbols, not control characters; 20h-7Eh are ASCII.
constexpr std::array<char16_t, 32> low_symbols = {
	u' ', u'☺', u'☻', u'♥', u'♦', u'♣', u'♠', u'•', u'◘', u'○', u'◙', u'♂', u'♀', u'♪', u'♫', u'☼',
	u'►', u'◄', u'↕', u'‼', u'¶', u'§', u'▬', u'↨', u'↑', u'↓', u'→', u'←', u'∟', u'↔', u'▲', u'▼'};

// Entry i belongs to byte 7Fh + i, so Ç at index 1 is 80h and the 129 entries end at FFh.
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

char32_t unicode_from_cp437(std::uint8_t code)
{
	if (code < 0x20) {
		return low_symbols[code];
	}
	if (code < 0x7F) {
		return code;
	}
	return high_symbols[static_cast<std::size_t>(code - 0x7F)];
}

std::optional<std::uint8_t> cp437_from_unicode(std::uint32_t code_point)
{
	if (code_point >= 0x20 && code_point < 0x7F) {
		return static_cast<std::uint8_t>(code_point);
	}
	// FFh is a no-break space; the font shows it blank like 20h.
	if (code_point == 0x00A0) {
		return 0xFF;
	}
	// The search leaves out index 0 (7Fh) and the last entry (FFh, a plain space here). é is at
	// index 3 and gives 82h; the characters of low_symbols are not searched, so they give nothing.
	for (std::size_t i = 1; i + 1 < high_symbols.size(); ++i) {
		if (high_symbols[i] == code_point) {
			return static_cast<std::uint8_t>(0x7F + i);
		}
	}
	return std::nullopt;
}

void append_utf8(std::string& out, char32_t c)
{
	const auto byte = [&](char32_t b) { out.push_back(static_cast<char>(b)); };
	if (c < 0x80) {
		byte(c);
	} else if (c < 0x800) {
		byte(0xC0 | c >> 6);
		byte(0x80 | (c & 0x3F));
	} else if (c < 0x10000) {
		// █ (U+2588) becomes E2h 96h 88h.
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

std::vector<std::uint32_t> decode_utf8(const char* text)
{
	std::vector<std::uint32_t> code_points;
	const auto* p = reinterpret_cast<const unsigned char*>(text);
	while (*p != 0) {
		std::uint32_t c = *p++;
		int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
		c &= more == 3 ? 0x07u : more == 2 ? 0x0Fu : more == 1 ? 0x1Fu : 0x7Fu;
		// The ending NUL is no continuation byte, so a sequence cut short stops here and not past
		// the text. C3h A9h gives 3 << 6 | 29h = E9h.
		for (; more > 0 && (*p & 0xC0) == 0x80; --more) {
			c = c << 6 | (*p++ & 0x3Fu);
		}
		code_points.push_back(c);
	}
	return code_points;
}

} // namespace frontends
