/*
 * Checks how 24-bit colours map to the terminal's 256-colour palette and how the colour mode is
 * chosen. The palette test searches the candidate entries by squared distance and holds
 * nearest_palette_index to the smallest one found. The mode test runs a table of terminal facts
 * through choose_colour_mode, with each row's name in the trace.
 */
#include <gtest/gtest.h>

#include "frontends/terminal/colours.h"

namespace terminal {
namespace {

// The square of the distance orders colours as the distance itself would and stays in whole
// numbers. The channels are widened to int before subtracting, so a negative difference is kept.
int distance(machine::Rgb a, machine::Rgb b)
{
	const int r = a.red - b.red;
	const int g = a.green - b.green;
	const int bl = a.blue - b.blue;
	return r * r + g * g + bl * bl;
}

TEST(Colours, ThePaletteIndexIsTheNearestOfTheCubeAndGreys)
{
	EXPECT_EQ(nearest_palette_index({0, 0, 0}), 16);
	EXPECT_EQ(nearest_palette_index({255, 255, 255}), 231);
	EXPECT_EQ(nearest_palette_index({255, 0, 0}), 196);
	// Entry 248 is 168 in each channel, at squared distance 12; the nearest cube grey, 175, is at
	// 75.
	EXPECT_EQ(nearest_palette_index({170, 170, 170}), 248) << "the VGA's light grey is nearer a grey of the ramp";
	// Against every one of the 240 entries, over a grid of colours.
	for (int r = 0; r < 256; r += 15) {
		for (int g = 0; g < 256; g += 17) {
			for (int b = 0; b < 256; b += 13) {
				const machine::Rgb rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
					static_cast<std::uint8_t>(b)};
				// Above the greatest possible distance, 3 * 255 * 255 = 195075, so the first entry
				// replaces it.
				int best = 1 << 30;
				for (int i = 16; i < 256; ++i) {
					best = std::min(best, distance(rgb, palette_colour(static_cast<std::uint8_t>(i))));
				}
				// Distances are compared, not indexes, so either of two equally near entries
				// passes.
				ASSERT_EQ(distance(rgb, palette_colour(nearest_palette_index(rgb))), best) << r << "," << g << "," << b;
			}
		}
	}
}

struct ModeCase {
	const char* name;
	// In order: the user's choice, whether tmux is in use, its client's features, COLORTERM, and
	// whether terminfo reports RGB.
	ColourFacts facts;
	ColourMode want;
};

const ModeCase mode_cases[] = {
	{"asked for 256", {ColourChoice::Palette256, false, "", "truecolor", true}, ColourMode::Palette256},
	{"asked for 24-bit", {ColourChoice::TrueColour, false, "", "", false}, ColourMode::TrueColour},
	{"COLORTERM truecolor", {ColourChoice::Automatic, false, "", "truecolor", false}, ColourMode::TrueColour},
	{"COLORTERM 24bit", {ColourChoice::Automatic, false, "", "24bit", false}, ColourMode::TrueColour},
	{"terminfo RGB", {ColourChoice::Automatic, false, "", "", true}, ColourMode::TrueColour},
	{"nothing said", {ColourChoice::Automatic, false, "", "", false}, ColourMode::Palette256},
	{"tmux with an RGB client", {ColourChoice::Automatic, true, "256,RGB,title", "", false}, ColourMode::TrueColour},
	{"tmux: COLORTERM says nothing of the client", {ColourChoice::Automatic, true, "256,title", "truecolor", true},
		ColourMode::Palette256},
	{"tmux with no client", {ColourChoice::Automatic, true, "", "", false}, ColourMode::Palette256},
	{"tmux: RGB as a whole feature only", {ColourChoice::Automatic, true, "RGBX,256", "", false},
		ColourMode::Palette256},
};

TEST(Colours, ModeFollowsTheChoiceThenTmuxsClientThenTheTerminal)
{
	for (const auto& c : mode_cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(choose_colour_mode(c.facts), c.want);
	}
}

} // namespace
} // namespace terminal
