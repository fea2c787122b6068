// The window's inspector state: what the mouse points at follows the frames as they come,
// and the pixels of a register pointed at are those of the frame on screen.

#include <gtest/gtest.h>

#include <vector>

#include "frontends/window/inspector_view.h"

namespace {

machine::Frame frame_of(const std::vector<std::uint8_t>& pixels, std::uint8_t level)
{
	machine::Frame frame;
	frame.mode = machine::VideoMode::Graphics;
	for (std::size_t i = 0; i < 256; ++i) {
		frame.colours[i] = {level, static_cast<std::uint8_t>(i), 0};
	}
	frame.pixels = pixels.data();
	return frame;
}

TEST(InspectorView, PointingFollowsTheFramesAsTheyCome)
{
	window::InspectorView view(true);
	std::vector<std::uint8_t> pixels(64000, 1);
	pixels[5 * 320 + 7] = 42;
	view.frame(frame_of(pixels, 10), "frame 0");
	view.point_at_picture(7, 5);
	ASSERT_TRUE(view.view().pixel);
	EXPECT_EQ(view.view().pixel->index, 42);
	std::vector<std::uint32_t> panel(window::PanelWidth * window::PanelHeight);
	view.paint({panel.data(), window::PanelWidth}, true);
	EXPECT_FALSE(view.changed());

	// New colours, the same indices: the same register, in its new colour.
	view.frame(frame_of(pixels, 20), "frame 1");
	EXPECT_TRUE(view.changed());
	EXPECT_EQ(view.view().pixel->colour, (machine::Rgb{20, 42, 0}));
	EXPECT_EQ(view.view().position, "frame 1");
	// New indices: the register under the mouse is found again.
	pixels[5 * 320 + 7] = 43;
	view.frame(frame_of(pixels, 20), "frame 2");
	EXPECT_EQ(view.view().pixel->index, 43);

	// Pointing at a register: its pixels in the frame on screen, found again when they move.
	const window::Rect cell = window::cell_of(1);
	view.point_at_panel(cell.x + 3, cell.y + 3);
	ASSERT_EQ(view.marked_in_picture(), std::optional<std::uint8_t>(1));
	EXPECT_EQ(view.marked_pixels()[5 * 320 + 7], 0);
	EXPECT_EQ(view.marked_pixels()[0], 1);
	pixels[0] = 9;
	view.frame(frame_of(pixels, 20), "frame 3");
	EXPECT_EQ(view.marked_pixels()[0], 0);
	EXPECT_EQ(view.marked_pixels()[1], 1);

	// Hidden, nothing is marked and nothing kept.
	view.toggle();
	view.frame(frame_of(pixels, 20), "frame 4");
	EXPECT_FALSE(view.marked_in_picture());
}

// Painted frame after frame onto the same pixels, only where they changed, the panel is at
// every step the one drawn whole for that frame: nothing of its text or cells is left over.
TEST(InspectorView, PaintedFrameAfterFrameIsThePanelDrawnWhole)
{
	window::InspectorView view(true);
	std::vector<std::uint8_t> pixels(64000, 1);
	pixels[5 * 320 + 7] = 42;
	std::vector<std::uint32_t> panel(window::PanelWidth * window::PanelHeight);
	std::vector<std::uint32_t> whole(panel.size());
	const window::Rect cell = window::cell_of(3);
	struct Step {
		const char* what;
		std::uint8_t level;
		const char* position;
		int point; // 0: the picture's pixel 7, 5; 1: register 3 in the grid; 2: away
	};
	const Step steps[] = {
		{"first", 10, "frame 0  0.000 s", 0},
		{"new colours", 20, "frame 1  0.014 s", 0},
		{"a longer position", 30, "frame 12  0.171 s  paused", 0},
		{"a shorter position", 30, "frame 2  0.028 s", 0},
		{"a register pointed at", 40, "frame 3  0.043 s", 1},
		{"pointing away", 50, "frame 4  0.057 s", 2},
		{"back on the picture", 60, "frame 5  0.071 s", 0},
	};
	bool first = true;
	for (const Step& step : steps) {
		view.frame(frame_of(pixels, step.level), step.position);
		if (step.point == 0) {
			view.point_at_picture(7, 5);
		} else if (step.point == 1) {
			view.point_at_panel(cell.x + 3, cell.y + 3);
		} else {
			view.point_away();
		}
		view.paint({panel.data(), window::PanelWidth}, first);
		first = false;
		window::draw_panel(view.view(), whole.data());
		EXPECT_TRUE(panel == whole) << step.what;
	}
}

} // namespace
