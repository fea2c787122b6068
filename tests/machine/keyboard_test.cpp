/*
 * Checks the keyboard side of the BIOS without a machine: the buffer that holds typed keys, and
 * the lookups that turn names, characters and shifted PC keys into the 16-bit words it stores. A
 * word has the scan code in its high byte and the character in its low byte, so 1E61h is 'a' on
 * the key with scan code 1Eh. The lookups by name, by character and for control characters return
 * an optional, empty where there is no such key.
 */
#include <gtest/gtest.h>

#include "machine/bios/enhanced_keys.h"
#include "machine/bios/key_names.h"
#include "machine/bios/keyboard.h"

namespace machine {
namespace {

TEST(KeyboardBuffer, HoldsFifteenKeysAndDropsTheSixteenth)
{
	KeyboardBuffer buffer;
	for (int i = 0; i < 15; ++i) {
		// Every word differs in its low byte, so the reads below can prove the order and not just
		// the count.
		EXPECT_TRUE(buffer.type(KeyPress{static_cast<std::uint16_t>(0x1E00 + i)}));
	}
	EXPECT_FALSE(buffer.type(KeyPress{0x3920}));
	EXPECT_EQ(buffer.size(), 15);
	for (int i = 0; i < 15; ++i) {
		EXPECT_EQ(buffer.take(), 0x1E00 + i) << "keys come out in the order typed";
	}
	EXPECT_TRUE(buffer.empty());
	EXPECT_TRUE(buffer.type(KeyPress{0x3920})) << "room again once emptied";
}

TEST(KeyboardBuffer, CtrlBreakEmptiesTheBufferStoresZeroAndRaisesTheFlag)
{
	KeyboardBuffer buffer;
	// The buffer is filled first to show that Ctrl-Break is accepted even when an ordinary key
	// would be dropped.
	for (int i = 0; i < 15; ++i) {
		buffer.type(KeyPress{0x1E61});
	}
	EXPECT_TRUE(buffer.type(*key_for_name("ctrl-break")));
	EXPECT_TRUE(buffer.break_pending());
	ASSERT_EQ(buffer.size(), 1);
	// The zero word is a real entry that takes a place in the buffer, which is why its size is 1
	// and not 0.
	EXPECT_EQ(buffer.peek(), 0x0000);
}

struct NameCase {
	const char* name;
	std::uint16_t word;
};

// Names match in any mix of case. The grey cursor keys carry E0h in the low byte where function
// keys carry 0.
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

TEST(EnhancedKeys, ShiftStatesAndNumLockGiveTheBiosWords)
{
	struct Case {
		const char* name;
		PcKey key;
		Shifts shifts;
		bool num_lock;
		std::uint16_t word;
	};
	// The three flags are Shift, Ctrl and Alt, in that order. On the keypad, Shift reverses Num
	// Lock: with just one of them on, key 7 gives 4737h, the digit '7' (37h); with both or neither
	// it gives 4700h, Home. Alt is looked at before Ctrl, and Ctrl before Shift, so a case with
	// several flags set expects the word of the strongest.
	const Case cases[] = {
		{"keypad 7, Num Lock off: Home", PcKey::Keypad7, {}, false, 0x4700},
		{"keypad 7 with Shift: the digit", PcKey::Keypad7, {true, false, false}, false, 0x4737},
		{"keypad 7, Num Lock on: the digit", PcKey::Keypad7, {}, true, 0x4737},
		{"keypad 7, Num Lock on with Shift: Home again", PcKey::Keypad7, {true, false, false}, true, 0x4700},
		{"keypad 7 with Ctrl", PcKey::Keypad7, {false, true, false}, true, 0x7700},
		{"keypad 7 with Alt stores nothing", PcKey::Keypad7, {false, false, true}, false, 0x0000},
		{"grey Home ignores Num Lock", PcKey::Home, {}, true, 0x47E0},
		{"grey Home with Shift", PcKey::Home, {true, false, false}, false, 0x47E0},
		{"keypad Enter", PcKey::KeypadEnter, {}, false, 0xE00D},
		{"Shift+Tab", PcKey::Tab, {true, false, false}, false, 0x0F00},
		{"Alt beats Ctrl and Shift", PcKey::F1, {true, true, true}, false, 0x6800},
		{"Ctrl beats Shift", PcKey::F12, {true, true, false}, false, 0x8A00},
		{"Ctrl+Backspace", PcKey::Backspace, {false, true, false}, false, 0x0E7F},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(key_word(c.key, c.shifts, c.num_lock), c.word);
	}
}

TEST(EnhancedKeys, AltAndCtrlWithCharacterKeys)
{
	// The top row maps by offset from 78h: scan code 02h gives 78h, and 0Dh, 11 keys on, gives
	// 83h.
	EXPECT_EQ(alt_key_word(0x02), 0x7800) << "Alt+1";
	EXPECT_EQ(alt_key_word(0x0D), 0x8300) << "Alt+=";
	EXPECT_EQ(alt_key_word(0x0E), 0x0E00) << "past the top row: the scan code alone";
	EXPECT_EQ(alt_key_word(0x2D), 0x2D00) << "Alt+X";

	// The result is the low five bits of the character: 'a' is 61h and gives 01h, '{' is 7Bh and
	// gives 1Bh.
	EXPECT_EQ(control_character('a'), 0x01);
	EXPECT_EQ(control_character('Z'), 0x1A);
	EXPECT_EQ(control_character('{'), 0x1B) << "either character of the key";
	// Zero is a valid result here and differs from the empty optional that '1' gives, so callers
	// must test for a value and not for zero.
	EXPECT_EQ(control_character('@'), 0x00);
	EXPECT_EQ(control_character('_'), 0x1F);
	EXPECT_FALSE(control_character('1').has_value());
	EXPECT_FALSE(control_character(0xE9).has_value()) << "no key of a US keyboard";
}

} // namespace
} // namespace machine
