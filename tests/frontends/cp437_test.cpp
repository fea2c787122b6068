/*
 * Checks the two-way mapping between Unicode and code page 437 bytes, then the UTF-8 encoder and
 * decoder. The mapping is not symmetric: symbols shown for 01h-1Fh can be looked up from the byte
 * but not typed back.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontends/text/cp437.h"

namespace frontends {
namespace {

TEST(Cp437, TypedTextBecomesThePcsBytes)
{
	EXPECT_EQ(cp437_from_unicode('a'), 'a');
	EXPECT_EQ(cp437_from_unicode(0x00E9), 0x82) << "e acute";
	EXPECT_EQ(cp437_from_unicode(0x00DF), 0xE1) << "sharp s";
	EXPECT_EQ(cp437_from_unicode(0x00A3), 0x9C) << "pound sign";
	EXPECT_EQ(cp437_from_unicode(0x2591), 0xB0) << "light shade";
	EXPECT_EQ(cp437_from_unicode(0x00A0), 0xFF) << "no-break space";
	EXPECT_FALSE(cp437_from_unicode(0x20AC).has_value()) << "no euro sign";
	EXPECT_FALSE(cp437_from_unicode(0x07).has_value()) << "a control character is not typed";
	EXPECT_FALSE(cp437_from_unicode(0x263A).has_value()) << "the font's symbols in 01h-1Fh are not typed";
}

TEST(Cp437, EveryByteOfTheUpperHalfComesBackFromWhatTheFontShows)
{
	// FFh is left out because it shows as a plain space, while U+00A0 is the character that types
	// it.
	for (int byte = 0x80; byte < 0xFF; ++byte) {
		SCOPED_TRACE(byte);
		EXPECT_EQ(cp437_from_unicode(unicode_from_cp437(static_cast<std::uint8_t>(byte))), byte);
	}
	EXPECT_EQ(unicode_from_cp437(0x01), U'\u263A');
	EXPECT_EQ(unicode_from_cp437(0x7F), U'\u2302');
	EXPECT_EQ(unicode_from_cp437(0xFF), U' ');
}

TEST(Cp437, Utf8BothWays)
{
	std::string text;
	// One character for each UTF-8 length, from one byte (41) to four (F0 9F 98 80).
	for (const char32_t c : {U'A', U'\u00E9', U'\u2591', U'\U0001F600'}) {
		append_utf8(text, c);
	}
	EXPECT_EQ(text, "A\xC3\xA9\xE2\x96\x91\xF0\x9F\x98\x80");
	EXPECT_EQ(decode_utf8(text.c_str()), (std::vector<std::uint32_t>{0x41, 0xE9, 0x2591, 0x1F600}));
}

} // namespace
} // namespace frontends
