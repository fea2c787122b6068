/*
 * Pins down how a single SDL key press is sorted: into a BIOS keyboard word, into text, or into a
 * command for the window itself. The functions under test work from a scancode, a modifier mask
 * and, for the word, a key code, so the cases are tables of plain values and need no window or
 * event loop. One press can have two answers: bare F1 has the word 0x3B00 and is also the window's
 * help key, so neither answer alone says which one wins.
 */
#include <gtest/gtest.h>

#include "frontends/window/keymap.h"

namespace window {
namespace {

// The high byte of word is the scan code and the low byte the character: Enter's 0x1C0D is key
// 0x1C with carriage return, 0x0D. F1 has no character and carries 0 there, while the bare grey
// keys carry 0xE0, as Up does in 0x48E0.
struct KeyCase {
	const char* name;
	SDL_Scancode scancode;
	SDL_Keycode keycode;
	std::uint16_t modifiers;
	std::uint16_t word;
};

// What the BIOS of an enhanced keyboard stores for these presses.
const KeyCase key_cases[] = {
	{"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 0x1C0D},
	{"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, 0x1C0A},
	{"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 0x011B},
	{"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, 0x0F09},
	{"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, 0x0F00},
	{"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 0x0E08},
	{"Ctrl+Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_RCTRL, 0x0E7F},
	{"grey Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, 0x48E0},
	{"Ctrl+grey Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_LCTRL, 0x8DE0},
	{"Alt+grey Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_LALT, 0x9800},
	{"grey Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, 0x53E0},
	{"grey PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, 0x51E0},
	{"keypad Home, Num Lock off", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, 0x4700},
	{"keypad 7 with Shift, Num Lock off", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_LSHIFT, 0x4737},
	{"keypad Home, Num Lock on with Shift", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM | KMOD_LSHIFT, 0x4700},
	{"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, 0xE00D},
	{"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, 0x3B00},
	{"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, 0x5400},
	{"Ctrl+F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LCTRL, 0x6700},
	{"Alt+F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LALT, 0x7100},
	{"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, 0x8500},
	{"Alt+F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LALT, 0x8C00},
	{"Ctrl+C", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, 0x2E03},
	{"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_RCTRL, 0x1E01},
	{"Ctrl+[ is Esc's code", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL, 0x1A1B},
	{"Ctrl+2 is NUL", SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL, 0x0300},
	{"Alt+X", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, 0x2D00},
	{"Alt+1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, 0x7800},
	{"Alt+=", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LALT, 0x8300},
	// A layout that puts 'q' where a US keyboard has 'a': Ctrl follows the layout's letter,
	// the scan code the key's position.
	{"Ctrl+Q on a moved key", SDL_SCANCODE_A, SDLK_q, KMOD_LCTRL, 0x1E11},
};

TEST(Keymap, KeysGiveTheWordsTheBiosStores)
{
	for (const auto& c : key_cases) {
		SCOPED_TRACE(c.name);
		const auto press = key_press(c.scancode, c.keycode, c.modifiers);
		// A press that gives nothing ends the whole test here, because the next line reads through
		// the optional. A wrong word only fails its own case and the loop goes on.
		ASSERT_TRUE(press.has_value());
		EXPECT_EQ(press->word, c.word);
		// Ctrl+C has to come out as the plain word 0x2E03, not flagged as a break.
		EXPECT_FALSE(press->ctrl_break);
	}
}

TEST(Keymap, CtrlPauseIsTheBreak)
{
	// host_key gives nothing for this same press, so the window does not claim it and it stays
	// free to be the break.
	const auto press = key_press(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL);
	ASSERT_TRUE(press.has_value());
	EXPECT_TRUE(press->ctrl_break);
}

TEST(Keymap, PrintableKeysComeAsTextWithTheirScanCode)
{
	struct TextCase {
		SDL_Scancode scancode;
		std::uint16_t modifiers;
		bool text;
	};
	// The modifiers can decide for one and the same key: A is text when bare, with Shift or with
	// right Alt, but not with left Alt or Ctrl, and keypad 7 is text with Num Lock on.
	const TextCase cases[] = {
		{SDL_SCANCODE_A, KMOD_NONE, true},
		{SDL_SCANCODE_A, KMOD_LSHIFT, true},
		{SDL_SCANCODE_A, KMOD_RALT, true}, // AltGr types the layout's third character
		{SDL_SCANCODE_A, KMOD_LALT, false},
		{SDL_SCANCODE_A, KMOD_LCTRL, false},
		{SDL_SCANCODE_SPACE, KMOD_NONE, true},
		{SDL_SCANCODE_KP_7, KMOD_NUM, true},
		{SDL_SCANCODE_KP_7, KMOD_NONE, false},
		{SDL_SCANCODE_KP_PLUS, KMOD_NONE, true},
		{SDL_SCANCODE_UP, KMOD_NONE, false},
		{SDL_SCANCODE_RETURN, KMOD_NONE, false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
		EXPECT_EQ(gives_text(c.scancode, c.modifiers), c.text);
		if (c.text) {
			// If key_press answered here too, one press would arrive as two characters. The key
			// code passed is 0, so the refusal has to come without knowing the layout's letter.
			EXPECT_FALSE(key_press(c.scancode, 0, c.modifiers).has_value()) << "never typed twice";
		}
	}
	// 0x1E is also the high byte of Ctrl+A's word 0x1E01, and the keypad's divide key shares the
	// 0xE0 of keypad Enter's 0xE00D.
	EXPECT_EQ(pc_scan_code(SDL_SCANCODE_A), 0x1E);
	EXPECT_EQ(pc_scan_code(SDL_SCANCODE_KP_DIVIDE), 0xE0);
	EXPECT_EQ(pc_scan_code(SDL_SCANCODE_APPLICATION), 0);
}

// The window's own keys: the PC's study keys and the function keys a laptop has in their
// place; with Ctrl or Alt, or Shift on the first three, a function key is the PC's.
TEST(Keymap, HostKeysAndTheFunctionKeysInTheirPlace)
{
	using frontends::HostCommand;
	// The key may hold a HostCommand or a WindowCommand; nullopt means the window does not claim
	// the press.
	struct HostCase {
		const char* name;
		SDL_Scancode scancode;
		std::uint16_t modifiers;
		std::optional<HostKey> key;
	};
	// Num Lock is a lock state that stays in the mask, so comparing the whole mask with zero would
	// lose the F2 row that has it on.
	const HostCase cases[] = {
		{"Pause", SDL_SCANCODE_PAUSE, KMOD_NONE, HostCommand::Pause},
		{"Ctrl+Pause is the Break", SDL_SCANCODE_PAUSE, KMOD_LCTRL, std::nullopt},
		{"Scroll Lock", SDL_SCANCODE_SCROLLLOCK, KMOD_NONE, HostCommand::FastForward},
		{"Print Screen", SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, HostCommand::Screenshot},
		{"Shift+Print Screen", SDL_SCANCODE_PRINTSCREEN, KMOD_LSHIFT, HostCommand::Record},
		{"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, WindowCommand::Fullscreen},
		{"F1", SDL_SCANCODE_F1, KMOD_NONE, WindowCommand::Help},
		{"F2", SDL_SCANCODE_F2, KMOD_NONE, HostCommand::Pause},
		{"F2 with Num Lock on", SDL_SCANCODE_F2, KMOD_NUM, HostCommand::Pause},
		{"F3", SDL_SCANCODE_F3, KMOD_NONE, HostCommand::FastForward},
		{"F4", SDL_SCANCODE_F4, KMOD_NONE, HostCommand::Screenshot},
		{"Shift+F4", SDL_SCANCODE_F4, KMOD_RSHIFT, HostCommand::Record},
		{"F12", SDL_SCANCODE_F12, KMOD_NONE, HostCommand::Inspect},
		{"Shift+F1", SDL_SCANCODE_F1, KMOD_LSHIFT, std::nullopt},
		{"Shift+F2", SDL_SCANCODE_F2, KMOD_LSHIFT, std::nullopt},
		{"Ctrl+F3", SDL_SCANCODE_F3, KMOD_LCTRL, std::nullopt},
		{"Alt+F4 is the window manager's", SDL_SCANCODE_F4, KMOD_LALT, std::nullopt},
		{"F5", SDL_SCANCODE_F5, KMOD_NONE, std::nullopt},
		{"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, std::nullopt},
	};
	for (const HostCase& c : cases) {
		SCOPED_TRACE(c.name);
		// Whole optionals are compared, so a nullopt row fails if any command comes back.
		EXPECT_EQ(host_key(c.scancode, c.modifiers), c.key);
	}
}

} // namespace
} // namespace window
