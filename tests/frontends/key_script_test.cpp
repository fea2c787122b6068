#include <gtest/gtest.h>

#include "frontends/session/key_script.h"

namespace frontends {
namespace {

using machine::TicksPerSecond;

// A script that fails to parse is recorded as a test failure and gives an empty list, so callers
// check the size before they index. Where an empty list is the right answer, the recorded failure
// still tells the two apart.
std::vector<ScriptedKey> good(std::string_view script)
{
	auto parsed = parse_key_script(script);
	if (const auto* error = std::get_if<ScriptError>(&parsed)) {
		ADD_FAILURE() << script << ": " << error->item << ": " << error->reason;
		return {};
	}
	return std::get<std::vector<ScriptedKey>>(parsed);
}

TEST(KeyScript, ItemsAreKeysAtTimesSeparatedBySpacesOrCommas)
{
	// The ",," gives no key, and in "@@10" the first '@' is the key itself. A microsecond is about
	// 125.9 ticks, hence the 126 below.
	const auto keys = good("Enter@2 Space@4.5,up@6 ,, x@9 @@10 F12@0.000001 a@00000002 b@0009999999.5");
	ASSERT_EQ(keys.size(), 8u);
	EXPECT_EQ(keys[0].key.word, 0x1C0D);
	EXPECT_EQ(keys[0].at, 2 * TicksPerSecond);
	EXPECT_EQ(keys[1].key.word, 0x3920);
	EXPECT_EQ(keys[1].at, 4 * TicksPerSecond + TicksPerSecond / 2);
	EXPECT_EQ(keys[2].key.word, 0x48E0);
	EXPECT_EQ(keys[3].key.word, 0x2D78);
	EXPECT_EQ(keys[4].key.word & 0xFF, '@') << "the last '@' separates the time";
	EXPECT_EQ(keys[5].key.word, 0x8600);
	EXPECT_EQ(keys[5].at, 126u) << "a microsecond to the nearest tick";
	EXPECT_EQ(keys[6].at, 2 * TicksPerSecond) << "leading zeros";
	EXPECT_EQ(keys[7].at, 9'999'999 * TicksPerSecond + TicksPerSecond / 2);
	EXPECT_TRUE(good("").empty());
	EXPECT_TRUE(good("  , ").empty());
}

TEST(KeyScript, PressesAtOneTimeKeepTheirOrder)
{
	const auto keys = good("a@1 b@1 c@1");
	ASSERT_EQ(keys.size(), 3u);
	EXPECT_EQ(keys[0].key.word & 0xFF, 'a');
	EXPECT_EQ(keys[2].key.word & 0xFF, 'c');
}

TEST(KeyScript, CtrlBreakIsTheBreakNotAWord)
{
	const auto keys = good("ctrl-break@1 CTRL-C@2");
	ASSERT_EQ(keys.size(), 2u);
	EXPECT_TRUE(keys[0].key.ctrl_break);
	EXPECT_EQ(keys[1].key.word, 0x2E03);
}

struct BadCase {
	const char* script;
	const char* item;
	const char* reason;
};

// The item comes back as typed, control bytes included, while the reason shows them escaped. Whole
// seconds have at most seven digits after leading zeros: 0009999999.5 is taken above, 000010000000
// is not.
const BadCase bad_cases[] = {
	{"Enter", "Enter", "expected KEY@SECONDS"},
	{"Enter@2 Foo@3", "Foo@3", "unknown key 'Foo'"},
	{"@5", "@5", "no key before '@'"},
	{"a@", "a@", "'' is not a time in seconds"},
	{"a@-1", "a@-1", "'-1' is not a time in seconds"},
	{"a@1e3", "a@1e3", "'1e3' is not a time in seconds"},
	{"a@.", "a@.", "'.' is not a time in seconds"},
	{"a@99999999", "a@99999999", "'99999999' is not a time in seconds"},
	{"a@000010000000", "a@000010000000", "'000010000000' is not a time in seconds"},
	{"\x01@1", "\x01@1", "unknown key '\\x01'"},
	{"a@1\x1b[2J", "a@1\x1b[2J", "'1\\x1b[2J' is not a time in seconds"},
};

TEST(KeyScript, ABadItemIsNamedWithWhatIsWrong)
{
	for (const auto& c : bad_cases) {
		SCOPED_TRACE(c.script);
		auto parsed = parse_key_script(c.script);
		const auto* error = std::get_if<ScriptError>(&parsed);
		// ASSERT leaves the whole test here, because the lines below would dereference null.
		ASSERT_NE(error, nullptr);
		EXPECT_EQ(error->item, c.item);
		EXPECT_EQ(error->reason, c.reason);
	}
}

} // namespace
} // namespace frontends
