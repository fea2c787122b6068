/*
 * Checks how a browser's key events become what the emulated PC's BIOS would store. map_key takes
 * a key's position, its character or name, and the modifiers, and answers with a key press for the
 * PC, a host key for the page, or neither, with a flag for modifier keys. Tables cover the presses
 * that give a word and those that give nothing; separate tests cover Break, the host keys and the
 * bare scan codes.
 */
#include <gtest/gtest.h>

#include "frontends/web/keymap.h"

namespace web {
namespace {

// One press and the word it must give. Position and character are separate because layouts move
// letters: on an AZERTY keyboard Ctrl+A comes from KeyQ with "a", and gives 1001h, the scan code
// 10h of the Q position with the control code 01h of the letter.
struct KeyCase {
	const char* name;
	const char* code; // KeyboardEvent.code
	const char* key;  // KeyboardEvent.key
	// Mod flags combined with |; AltGr+Q sets three of them and still gives a plain '@'.
	std::uint8_t modifiers;
	// The character is in the low byte and usually the scan code in the high one: 1E61h is scan
	// code 1Eh and 'a'. E0h sets the added keys apart, in the low byte for the grey arrows (48E0h)
	// and in the high byte for the keypad's Enter (E00Dh).
	std::uint16_t word;
};

// What the BIOS of an enhanced keyboard stores for these presses, as a browser reports them.
const KeyCase key_cases[] = {
	{"a", "KeyA", "a", 0, 0x1E61},
	{"Shift+A", "KeyA", "A", ModShift, 0x1E41},
	{"x ends the show", "KeyX", "x", 0, 0x2D78},
	{"Space", "Space", " ", 0, 0x3920},
	{"Enter", "Enter", "Enter", 0, 0x1C0D},
	{"Ctrl+Enter", "Enter", "Enter", ModCtrl, 0x1C0A},
	{"Esc", "Escape", "Escape", 0, 0x011B},
	{"Tab", "Tab", "Tab", 0, 0x0F09},
	{"Shift+Tab", "Tab", "Tab", ModShift, 0x0F00},
	{"Backspace", "Backspace", "Backspace", 0, 0x0E08},
	{"Ctrl+Backspace", "Backspace", "Backspace", ModCtrl, 0x0E7F},
	{"grey Up", "ArrowUp", "ArrowUp", 0, 0x48E0},
	{"Ctrl+grey Up", "ArrowUp", "ArrowUp", ModCtrl, 0x8DE0},
	{"Alt+grey Up", "ArrowUp", "ArrowUp", ModAlt, 0x9800},
	{"grey Del", "Delete", "Delete", 0, 0x53E0},
	{"grey PgDn", "PageDown", "PageDown", 0, 0x51E0},
	{"keypad Home, Num Lock off", "Numpad7", "Home", 0, 0x4700},
	{"keypad 7, Num Lock on", "Numpad7", "7", ModNumLock, 0x4737},
	{"keypad 5, Num Lock off", "Numpad5", "Clear", 0, 0x4C00},
	{"keypad 8 with Shift, Num Lock off", "Numpad8", "8", ModShift, 0x4838},
	{"keypad Up with Shift, Num Lock on", "Numpad8", "ArrowUp", ModShift | ModNumLock, 0x4800},
	{"keypad Enter", "NumpadEnter", "Enter", 0, 0xE00D},
	{"keypad /", "NumpadDivide", "/", 0, 0xE02F},
	{"keypad *", "NumpadMultiply", "*", 0, 0x372A},
	{"keypad +", "NumpadAdd", "+", 0, 0x4E2B},
	{"F1", "F1", "F1", 0, 0x3B00},
	{"Shift+F1", "F1", "F1", ModShift, 0x5400},
	{"Ctrl+F10", "F10", "F10", ModCtrl, 0x6700},
	{"Alt+F10", "F10", "F10", ModAlt, 0x7100},
	{"F11", "F11", "F11", 0, 0x8500},
	{"Alt+F12", "F12", "F12", ModAlt, 0x8C00},
	{"Ctrl+C", "KeyC", "c", ModCtrl, 0x2E03},
	{"Ctrl+Shift+C", "KeyC", "C", ModCtrl | ModShift, 0x2E03},
	{"Ctrl+A", "KeyA", "a", ModCtrl, 0x1E01},
	{"Ctrl+[ is Esc's code", "BracketLeft", "[", ModCtrl, 0x1A1B},
	{"Ctrl+2 is NUL", "Digit2", "2", ModCtrl, 0x0300},
	{"Ctrl+6", "Digit6", "6", ModCtrl, 0x071E},
	{"Alt+X", "KeyX", "x", ModAlt, 0x2D00},
	{"Alt+1", "Digit1", "1", ModAlt, 0x7800},
	{"Alt+=", "Equal", "=", ModAlt, 0x8300},
	// Layouts: the character from the layout, the scan code from the key's position.
	{"AZERTY a on the US Q key", "KeyQ", "a", 0, 0x1061},
	{"AZERTY Ctrl+A on the US Q key", "KeyQ", "a", ModCtrl, 0x1001},
	{"French e acute on 2", "Digit2", "\xC3\xA9", 0, 0x0382},
	{"German sharp s on Minus", "Minus", "\xC3\x9F", 0, 0x0CE1},
	{"pound sign on Shift+3", "Digit3", "\xC2\xA3", ModShift, 0x049C},
	{"AltGr+Q is @ on a German layout", "KeyQ", "@", ModAltGraph | ModCtrl | ModAlt, 0x1040},
	{"ISO key left of Z", "IntlBackslash", "<", 0, 0x563C},
};

TEST(WebKeymap, KeysGiveTheWordsTheBiosStores)
{
	for (const auto& c : key_cases) {
		SCOPED_TRACE(c.name);
		const MappedKey mapped = map_key(c.code, c.key, c.modifiers);
		// The press is dereferenced next, so a missing one ends the test at this case.
		ASSERT_TRUE(mapped.press.has_value());
		EXPECT_EQ(mapped.press->word, c.word);
		EXPECT_FALSE(mapped.press->ctrl_break);
		// A key meant for the PC must not also act on the page.
		EXPECT_EQ(mapped.host, HostKey::None);
		EXPECT_FALSE(mapped.modifier);
	}
}

TEST(WebKeymap, CtrlPauseIsTheBreakAndThePagesOwnKeysNeverReachThePc)
{
	// The same position as the Pause key below, but with Ctrl and the name "Cancel" it belongs to
	// the PC.
	const MappedKey ctrl_pause = map_key("Pause", "Cancel", ModCtrl);
	ASSERT_TRUE(ctrl_pause.press.has_value());
	EXPECT_TRUE(ctrl_pause.press->ctrl_break);

	const MappedKey pause = map_key("Pause", "Pause", 0);
	EXPECT_FALSE(pause.press.has_value());
	EXPECT_EQ(pause.host, HostKey::Pause);

	const MappedKey scroll_lock = map_key("ScrollLock", "ScrollLock", 0);
	EXPECT_FALSE(scroll_lock.press.has_value());
	EXPECT_EQ(scroll_lock.host, HostKey::FastForward);

	// Print Screen stays with the page whichever of these modifiers is held. The flags are widened
	// to int so that the list has one type, and narrowed again for the call.
	for (const int modifiers : {0, int{ModShift}, int{ModCtrl}, int{ModAlt}}) {
		const MappedKey print_screen = map_key("PrintScreen", "PrintScreen", static_cast<std::uint8_t>(modifiers));
		EXPECT_FALSE(print_screen.press.has_value());
		EXPECT_EQ(print_screen.host, HostKey::Screenshot);
	}
}

TEST(WebKeymap, KeysTheBiosIgnoresGiveNothing)
{
	struct NothingCase {
		const char* code;
		const char* key;
		std::uint8_t modifiers;
		// True for keys that just change the shift or lock state, false for keys that have no word
		// to give. Both leave press empty, so this flag is what tells them apart.
		bool modifier;
	};
	const NothingCase cases[] = {
		{"ShiftLeft", "Shift", ModShift, true},
		{"ControlRight", "Control", ModCtrl, true},
		{"AltRight", "AltGraph", ModAltGraph, true},
		{"CapsLock", "CapsLock", 0, true},
		{"NumLock", "NumLock", ModNumLock, true},
		{"MetaLeft", "Meta", 0, true},
		{"Quote", "Dead", 0, false},        // a dead key waiting for its letter
		{"KeyE", "\xE2\x82\xAC", 0, false}, // the euro sign: not in code page 437
		{"Lang1", "HangulMode", 0, false},  // no such key on a PC
		{"", "Unidentified", 0, false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.code);
		// The code is empty in the last case, so the key is traced too.
		SCOPED_TRACE(c.key);
		const MappedKey mapped = map_key(c.code, c.key, c.modifiers);
		EXPECT_FALSE(mapped.press.has_value());
		EXPECT_EQ(mapped.modifier, c.modifier);
	}
}

TEST(WebKeymap, ScanCodesFollowThePositionOnAPcKeyboard)
{
	EXPECT_EQ(pc_scan_code("KeyA"), 0x1E);
	EXPECT_EQ(pc_scan_code("Backslash"), 0x2B);
	// The same E0h that is the high byte of this key's word, E02Fh.
	EXPECT_EQ(pc_scan_code("NumpadDivide"), 0xE0);
	// Not always the high byte of the stored word: F12 is 58h here, yet Alt+F12 stores 8C00h.
	EXPECT_EQ(pc_scan_code("F12"), 0x58);
	// Zero stands for a position that has no scan code here.
	EXPECT_EQ(pc_scan_code("ContextMenu"), 0);
}

} // namespace
} // namespace web
