// Whether a frame shows the same picture as the last one kept: every change that shows on
// the screen is seen, and what does not show is not.

#include "frontends/picture/last_picture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "machine/vga/vga.h"

namespace {

using machine::Frame;

// A test changes vga or number directly, and frame() composes a new frame from their present
// values.
struct Screen {
	machine::Vga vga;
	std::uint64_t number = 0;
	Frame frame() const { return machine::compose_frame(vga, number, 0); }
};

TEST(LastPicture, TellsAChangeThatShowsFromOneThatDoesNot)
{
	struct Case {
		const char* what;
		machine::VideoMode mode;
		std::uint64_t first_frame;
		std::function<void(Screen&)> change;
		bool same;
	};
	// The frame number drives two blinks: the cursor is on at 0 and off at 16, and blinking
	// characters change phase at 32. Frame 32 + 64 = 96 has the cursor on again but the characters
	// in the other phase than at 0, so with no blinking cell the picture is the same.
	const std::vector<Case> cases = {
		{"nothing", machine::VideoMode::Graphics, 0, [](Screen&) {}, true},
		{"a pixel", machine::VideoMode::Graphics, 0, [](Screen& s) { s.vga.graphics()[63'999] = 7; }, false},
		{"a colour", machine::VideoMode::Graphics, 0, [](Screen& s) { s.vga.dac.set_entry(255, {1, 0, 0}); }, false},
		{"the pixel mask", machine::VideoMode::Graphics, 0,
			[](Screen& s) {
				std::optional<machine::DacTransfer> none;
				// The mask is ANDed with a pixel's value before the palette is read, so colours
				// can change on the screen with no pixel or palette entry altered.
				s.vga.dac.write(0x3C6, 0x0F, none);
			},
			false},
		{"the text mode", machine::VideoMode::Graphics, 0, [](Screen& s) { s.vga.mode = machine::VideoMode::Text; }, false},
		{"a cell", machine::VideoMode::Text, 0, [](Screen& s) { s.vga.text[1999] = 0x0741; }, false},
		{"the cursor moved", machine::VideoMode::Text, 0, [](Screen& s) { s.vga.cursor.column = 5; }, false},
		{"the cursor's lines", machine::VideoMode::Text, 0, [](Screen& s) { s.vga.cursor.first_line = 0; }, false},
		{"the cursor blinks off", machine::VideoMode::Text, 0, [](Screen& s) { s.number = 16; }, false},
		{"a hidden cursor moved", machine::VideoMode::Text, 16, [](Screen& s) { s.vga.cursor.row = 3; }, true},
		{"blink phase, nothing blinks", machine::VideoMode::Text, 0, [](Screen& s) { s.number = 32 + 64; }, true},
	};
	for (const Case& c : cases) {
		Screen screen;
		screen.vga.mode = c.mode;
		// The number is set before the first keep: the hidden cursor's case starts at 16, so that
		// the cursor is already off in the frame kept.
		screen.number = c.first_frame;
		frontends::LastPicture last;
		EXPECT_FALSE(last.same(screen.frame())) << "nothing kept yet";
		last.keep(screen.frame());
		c.change(screen);
		EXPECT_EQ(last.same(screen.frame()), c.same) << c.what;
	}
}

TEST(LastPicture, BlinkingCharactersMakeTheBlinkPhaseShow)
{
	Screen screen;
	screen.vga.text[0] = 0x8741; // 'A', blinking
	frontends::LastPicture last;
	last.keep(screen.frame());
	// The cursor is on at both 0 and 32, so the blinking character alone accounts for the
	// difference.
	screen.number = 32;
	EXPECT_FALSE(last.same(screen.frame()));
	// Keeping again makes 32 the frame to compare with; against frame 0, both blinks would differ
	// at 48.
	last.keep(screen.frame());
	screen.number = 48; // same blink phase, cursor off: the cursor shows the change
	EXPECT_FALSE(last.same(screen.frame()));
	last.keep(screen.frame());
	screen.number = 49;
	EXPECT_TRUE(last.same(screen.frame()));
}

} // namespace
