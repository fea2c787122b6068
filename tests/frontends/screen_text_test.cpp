#include <gtest/gtest.h>

#include <string>

#include "frontends/text/screen_text.h"
#include "machine/machine.h"
#include "show/main.h"

namespace frontends {
namespace {

// The text of the frame on screen when frame number `at` is handed over.
class TextAt : public machine::FrontEnd {
public:
	explicit TextAt(std::uint64_t at) : at_(at) {}
	std::string text;
	machine::VideoMode mode = machine::VideoMode::Graphics;
	void frame(machine::Machine& m, const machine::Frame& f) override
	{
		if (f.number == at_) {
			text = screen_text(f);
			mode = f.mode;
			m.stop(0, "");
		}
	}

private:
	std::uint64_t at_;
};

// The opening screen as the show leaves it waiting for its key: the rows it wrote, each
// without its trailing blanks, the empty row between them kept, and none below the last.
TEST(ScreenText, TheOpeningScreenLineByLine)
{
	machine::Machine machine;
	TextAt at(60);
	machine.set_front_end(&at);
	machine.run([] { return show::main(); });
	ASSERT_EQ(at.mode, machine::VideoMode::Text);
	EXPECT_EQ(at.text,
		"Hi there and welcome to this decidedly belated VGA programming tutorial\n"
		"This tutorial concerns it's self with the VGA palette.\n"
		"\n"
		"This program illustrates several palette manipulations.\n"
		"Have fun......\n");
}

// A frame of cells put by hand: a character in the bottom right cell keeps every row and the
// whole last one; NUL and FFh are blanks like the space, a control code is the glyph the font
// draws, the upper half is CP437; attributes and the cursor change nothing.
TEST(ScreenText, EveryRowDownToACharacterInTheLastCell)
{
	machine::TextCells cells{};
	cells.fill(0x0720);
	const auto put = [&](int row, int column, std::uint16_t word) {
		cells[static_cast<std::size_t>(row * machine::TextColumns + column)] = word;
	};
	put(0, 0, 0x1F41);  // A, white on blue
	put(0, 1, 0x0700);  // NUL
	put(0, 2, 0x07FF);  // FFh
	put(0, 3, 0x8F01);  // a smiling face, blinking
	put(0, 4, 0x0000);  // black on black, NUL
	put(1, 79, 0x07C9); // a double corner in the last column
	put(24, 79, 0x077A);
	machine::Frame frame;
	frame.mode = machine::VideoMode::Text;
	frame.cells = &cells;
	frame.cursor.row = 24;
	frame.cursor.column = 0;
	frame.cursor_shown = true;

	std::string expected = "A  \u263A\n" + std::string(79, ' ') + "\u2554\n";
	for (int row = 2; row < 24; ++row) {
		expected += "\n";
	}
	expected += std::string(79, ' ') + "z\n";
	EXPECT_EQ(screen_text(frame), expected);

	// Without it the rows below the last that holds a character go.
	put(24, 79, 0x0720);
	EXPECT_EQ(screen_text(frame), "A  \u263A\n" + std::string(79, ' ') + "\u2554\n");
	cells.fill(0x0720);
	EXPECT_EQ(screen_text(frame), "");

	// A frame in mode 13h has no text, whatever the text memory holds.
	put(0, 0, 0x0741);
	frame.mode = machine::VideoMode::Graphics;
	EXPECT_EQ(screen_text(frame), "");
}

} // namespace
} // namespace frontends
