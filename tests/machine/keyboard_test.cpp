#include <gtest/gtest.h>

#include "machine/bios/key_names.h"
#include "machine/bios/keyboard.h"

namespace machine {
namespace {

TEST(KeyboardBuffer, HoldsFifteenKeysAndDropsTheSixteenth)
{
	KeyboardBuffer buffer;
	for (int i = 0; i < KeyboardBuffer::Capacity; ++i) {
		EXPECT_TRUE(buffer.type(KeyPress{static_cast<std::uint16_t>(0x1E00 + i)}));
	}
	EXPECT_FALSE(buffer.type(KeyPress{0x3920}));
	EXPECT_EQ(buffer.size(), KeyboardBuffer::Capacity);
	for (int i = 0; i < KeyboardBuffer::Capacity; ++i) {
		EXPECT_EQ(buffer.take(), 0x1E00 + i) << "keys come out in the order typed";
	}
	EXPECT_TRUE(buffer.empty());
	EXPECT_TRUE(buffer.type(KeyPress{0x3920})) << "room again once emptied";
}

TEST(KeyboardBuffer, CtrlBreakEmptiesTheBufferStoresZeroAndRaisesTheFlag)
{
	KeyboardBuffer buffer;
	for (int i = 0; i < KeyboardBuffer::Capacity; ++i) {
		buffer.type(KeyPress{0x1E61});
	}
	EXPECT_TRUE(buffer.type(*key_for_name("ctrl-break")));
	EXPECT_TRUE(buffer.break_pending());
	ASSERT_EQ(buffer.size(), 1);
	EXPECT_EQ(buffer.peek(), 0x0000);
}

struct NameCase {
	const char* name;
	std::uint16_t word;
};

const NameCase name_cases[] = {
	{"Enter", 0x1C0D}, {"esc", 0x011B}, {"SPACE", 0x3920}, {"Tab", 0x0F09}, {"Backspace", 0x0E08},
	{"Up", 0x48E0}, {"down", 0x50E0}, {"Left", 0x4BE0}, {"Right", 0x4DE0}, {"Home", 0x47E0},
	{"End", 0x4FE0}, {"PgUp", 0x49E0}, {"PgDn", 0x51E0}, {"Ins", 0x52E0}, {"Del", 0x53E0},
	{"F1", 0x3B00}, {"f10", 0x4400}, {"F11", 0x8500}, {"F12", 0x8600}, {"Ctrl-C", 0x2E03},
};

TEST(KeyNames, NamesGiveTheWordsTheBiosStores)
{
	for (const auto& c : name_cases) {
		SCOPED_TRACE(c.name);
		const auto key = key_for_name(c.name);
		ASSERT_TRUE(key.has_value());
		EXPECT_EQ(key->word, c.word);
		EXPECT_FALSE(key->ctrl_break);
	}
	EXPECT_FALSE(key_for_name("F13").has_value());
	EXPECT_FALSE(key_for_name("").has_value());
}

TEST(KeyNames, CharactersCarryTheirUsLayoutScanCodes)
{
	EXPECT_EQ(key_for_character('a')->word, 0x1E61);
	EXPECT_EQ(key_for_character('A')->word, 0x1E41);
	EXPECT_EQ(key_for_character('1')->word, 0x0231);
	EXPECT_EQ(key_for_character('!')->word, 0x0221);
	EXPECT_EQ(key_for_character(' ')->word, 0x3920);
	EXPECT_EQ(key_for_character('~')->word, 0x297E);
	// Every printable character has a key.
	for (char c = 0x20; c < 0x7F; ++c) {
		SCOPED_TRACE(c);
		const auto key = key_for_character(c);
		ASSERT_TRUE(key.has_value());
		EXPECT_EQ(key->word & 0xFF, static_cast<unsigned char>(c));
	}
	EXPECT_FALSE(key_for_character('\x7F').has_value());
}

} // namespace
} // namespace machine
