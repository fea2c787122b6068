/*
 * Follows overlay text from wrapping through drawing to blending onto a picture, then checks the
 * help lines such a box can show. Each stage is tested on its own, with sizes and colours worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/window/overlay.h"

namespace window {
namespace {

using Lines = std::vector<std::string>;

TEST(Overlay, LinesWrapAtSpacesAndALongWordIsCut)
{
	struct Case {
		Lines lines;
		int columns;
		Lines want;
	};
	// At 24 columns the 41 characters break at the space into 17 and 23. Repeated spaces vanish at
	// a break, but an empty line is kept.
	const Case cases[] = {
		{{"Screenshot saved: ~/palette-show-0002.png"}, 80, {"Screenshot saved: ~/palette-show-0002.png"}},
		{{"Screenshot saved: ~/palette-show-0002.png"}, 24, {"Screenshot saved:", "~/palette-show-0002.png"}},
		{{"abcdefghij klm"}, 4, {"abcd", "efgh", "ij", "klm"}},
		{{"one  two", ""}, 3, {"one", "two", ""}},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(frontends::wrap_lines(c.lines, c.columns), c.want) << c.lines.front() << " at " << c.columns;
	}
}

TEST(Overlay, TextBoxIsTheLinesInTheFontOverATranslucentGround)
{
	EXPECT_TRUE(text_box({}, 1).empty());
	const OverlayImage box = text_box({"F1: keys", "x"}, 2);
	// The longest line has 8 characters of 8 pixels; with 12 more around the text, doubled, that
	// is 152.
	ASSERT_EQ(box.w, (8 * 8 + 12) * 2);
	ASSERT_EQ(box.h, (2 * 16 + 12) * 2);
	int lit = 0;
	for (const std::uint32_t p : box.pixels) {
		ASSERT_TRUE(p == OverlayGround || p == OverlayText);
		lit += p == OverlayText ? 1 : 0;
	}
	EXPECT_GT(lit, 100);
	// Laid over a white picture, the ground darkens it and the text stays; past the edges
	// nothing is written.
	std::vector<std::uint32_t> picture(40 * 30, 0xFFFFFFFF);
	// The box is far larger than the 10 x 10 corner left for it at 30, 10 in a 40 x 20 area, so it
	// must be clipped.
	blend_over(box, picture.data(), 40, 40, 20, 30, 10);
	EXPECT_EQ(picture[0], 0xFFFFFFFFu);
	// Ground over white, with 127 added to round: 15440 / 255 gives 60.
	EXPECT_EQ(picture[19 * 40 + 39] & 0xFF, (0x10u * 0xD0 + 0xFF * (255 - 0xD0) + 127) / 255);
	EXPECT_EQ(picture[20 * 40 + 39], 0xFFFFFFFFu) << "a row below the area given";
}

TEST(Overlay, HelpListsEveryHostKeyOfTheFrontEnd)
{
	const Lines window = frontends::help_lines(frontends::KeySet::Window);
	const Lines terminal = frontends::help_lines(frontends::KeySet::Terminal);
	const auto has = [](const Lines& lines, const std::string& start) {
		for (const std::string& line : lines) {
			// Matches only at the line's start; the space ending "F1 " keeps F10 from passing.
			if (line.rfind(start, 0) == 0) {
				return true;
			}
		}
		return false;
	};
	for (const char* key : {"F1 ", "F2, Pause ", "F3, Scroll Lock ", "F4, Print Screen ", "Shift+F4, ", "F12 ", "Alt+Enter "}) {
		EXPECT_TRUE(has(window, key)) << key;
	}
	for (const char* key : {"F1 ", "F2 ", "F3 ", "F4 ", "Shift+F4 ", "F12 "}) {
		EXPECT_TRUE(has(terminal, key)) << key;
	}
	EXPECT_FALSE(has(terminal, "F2, Pause")) << "a terminal never sends Pause";
}

} // namespace
} // namespace window
