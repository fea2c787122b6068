/*
 * Runs escaped() over a table of inputs: control characters and bytes that form no valid UTF-8
 * become \x with two hex digits, a backslash is doubled, and other text passes through.
 */
#include <gtest/gtest.h>

#include "frontends/text/escaped.h"

namespace frontends {
namespace {

struct EscapeCase {
	const char* name;
	// A std::string, not a pointer, so that a case can contain a NUL byte.
	std::string text;
	const char* shown;
};

TEST(Escaped, ControlBytesAreShownAsHexAndNothingElseChanges)
{
	// The explicit length 11 keeps the bytes from the NUL on; "\x9b" "2J" is split because 2 would
	// otherwise extend the hex escape.
	const EscapeCase cases[] = {
		{"printable ASCII as it is", "a.png --x=1 ~", "a.png --x=1 ~"},
		{"C0 controls, DEL", std::string("\x1b]0;t\x07\r\n\t\0\x7f", 11), "\\x1b]0;t\\x07\\x0d\\x0a\\x09\\x00\\x7f"},
		{"a backslash, so the form reads back", "a\\x1b", "a\\\\x1b"},
		{"UTF-8 characters as they are", "caf\xc3\xa9 \xe2\x96\x80 \xf0\x9f\x8e\xa8", "caf\xc3\xa9 \xe2\x96\x80 \xf0\x9f\x8e\xa8"},
		{"no-break space, the first character after the C1 controls", "\xc2\xa0", "\xc2\xa0"},
		{"C1 controls in UTF-8 and alone", "\xc2\x9b" "2J\x9b", "\\xc2\\x9b2J\\x9b"},
		{"a character cut short", "\xe2\x96", "\\xe2\\x96"},
		{"overlong forms and surrogates", "\xc0\xaf\xe0\x80\xaf\xed\xa0\x80", "\\xc0\\xaf\\xe0\\x80\\xaf\\xed\\xa0\\x80"},
		{"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(escaped(c.text), c.shown);
	}
}

} // namespace
} // namespace frontends
