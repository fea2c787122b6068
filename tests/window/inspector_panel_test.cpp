// The inspector's panel: the grid's cells in the frame's colours with their marks, what a
// point of the panel is, and the marks on the picture.

#include <gtest/gtest.h>

#include <vector>

#include "frontends/window/inspector_panel.h"

namespace {

using window::CellSize;
using window::PanelHeight;
using window::PanelWidth;

struct Panel {
	std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(PanelWidth * PanelHeight);
	std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * PanelWidth + x)]; }
	// A point inside a cell, away from its marks: its top half, right of the written dot.
	std::uint32_t top_of(std::uint8_t index) const
	{
		const window::Rect cell = window::cell_of(index);
		return at(cell.x + CellSize - 4, cell.y + 4);
	}
	std::uint32_t bottom_of(std::uint8_t index) const
	{
		const window::Rect cell = window::cell_of(index);
		return at(cell.x + CellSize - 4, cell.y + CellSize - 4);
	}
	std::uint32_t corner_of(std::uint8_t index) const
	{
		const window::Rect cell = window::cell_of(index);
		return at(cell.x + 2, cell.y + 2);
	}
	std::uint32_t ring_of(std::uint8_t index) const
	{
		const window::Rect cell = window::cell_of(index);
		return at(cell.x + CellSize / 2, cell.y);
	}
	// Whether any pixel in rows y .. y + h differs from other's.
	bool rows_differ(const Panel& other, int y, int h) const
	{
		return !std::equal(pixels.begin() + y * PanelWidth, pixels.begin() + (y + h) * PanelWidth,
			other.pixels.begin() + y * PanelWidth);
	}
};

frontends::Inspection inspection()
{
	frontends::Inspection seen;
	seen.mode = machine::VideoMode::Graphics;
	for (int i = 0; i < 256; ++i) {
		const auto level = static_cast<std::uint8_t>(i);
		seen.registers[static_cast<std::size_t>(i)].first = {level, static_cast<std::uint8_t>(255 - i), 0x40};
		seen.registers[static_cast<std::size_t>(i)].last = seen.registers[static_cast<std::size_t>(i)].first;
	}
	return seen;
}

Panel draw(const window::PanelView& view)
{
	Panel panel;
	window::draw_panel(view, panel.pixels.data());
	return panel;
}

TEST(InspectorPanel, TheGridShowsEveryRegistersColoursAndMarks)
{
	frontends::Inspection seen = inspection();
	// Register 9 changed under the beam; 0 (dark) and 200 (light) were written; an upload in
	// flight reached 77.
	seen.registers[9].last = {1, 2, 3};
	seen.registers[0].first = {10, 10, 10};
	seen.registers[0].last = seen.registers[0].first;
	seen.registers[0].written = true;
	seen.registers[200].first = {250, 250, 250};
	seen.registers[200].last = seen.registers[200].first;
	seen.registers[200].written = true;
	seen.upload_reached = 77;
	const Panel panel = draw({&seen, "frame 1  0.027 s", {}, {}});
	for (int i = 0; i < 256; ++i) {
		const auto index = static_cast<std::uint8_t>(i);
		EXPECT_EQ(panel.top_of(index), machine::pack_opaque(seen.registers[index].first)) << i;
		if (i != 9) {
			EXPECT_EQ(panel.bottom_of(index), panel.top_of(index)) << i;
		}
	}
	EXPECT_EQ(panel.bottom_of(9), machine::pack_opaque({1, 2, 3}));
	// The written dot contrasts with the colour; unwritten cells have none.
	EXPECT_EQ(panel.corner_of(0), 0xFFFFFFFFu);
	EXPECT_EQ(panel.corner_of(200), 0xFF000000u);
	EXPECT_EQ(panel.corner_of(1), panel.top_of(1));
	EXPECT_EQ(panel.ring_of(77), window::MarkUpload);
	EXPECT_EQ(panel.ring_of(78), window::PanelBackground);

	// Pointing: at a register marks it; at a pixel marks the register behind it.
	frontends::PointedPixel pixel;
	pixel.index = 130;
	pixel.colour = seen.registers[130].first;
	EXPECT_EQ(draw({&seen, "", {}, std::uint8_t{5}}).ring_of(5), window::MarkPointed);
	const Panel pointing = draw({&seen, "", pixel, {}});
	EXPECT_EQ(pointing.ring_of(130), window::MarkPointed);
	EXPECT_EQ(pointing.ring_of(5), window::PanelBackground);
	// The text under the grid says what is pointed at.
	const int below = window::GridTop + 16 * CellSize;
	EXPECT_TRUE(pointing.rows_differ(draw({&seen, "", {}, {}}), below, PanelHeight - below));

	// The pixel mask is named only when it is not FFh.
	frontends::Inspection masked = seen;
	masked.pixel_mask = 0x7F;
	EXPECT_TRUE(draw({&masked, "", {}, {}}).rows_differ(draw({&seen, "", {}, {}}), 24, 16));
}

TEST(InspectorPanel, WhatAPointOfThePanelIs)
{
	using window::GridLeft;
	using window::GridTop;
	struct Case {
		int x;
		int y;
		std::optional<std::uint8_t> index;
	};
	const Case cases[] = {
		{GridLeft, GridTop, 0},
		{GridLeft + CellSize - 1, GridTop + CellSize - 1, 0},
		{GridLeft + CellSize, GridTop, 1},
		{GridLeft, GridTop + CellSize, 16},
		{GridLeft + 16 * CellSize - 1, GridTop + 16 * CellSize - 1, 255},
		{GridLeft - 1, GridTop, std::nullopt},
		{GridLeft, GridTop - 1, std::nullopt},
		{GridLeft + 16 * CellSize, GridTop, std::nullopt},
		{GridLeft, GridTop + 16 * CellSize, std::nullopt},
		{-5, -5, std::nullopt},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(window::register_at(c.x, c.y), c.index) << c.x << ", " << c.y;
	}
	// Every cell is where hit testing finds it, and inside the panel.
	for (int i = 0; i < 256; ++i) {
		const window::Rect cell = window::cell_of(static_cast<std::uint8_t>(i));
		EXPECT_EQ(window::register_at(cell.x + cell.w / 2, cell.y + cell.h / 2), i);
		EXPECT_LE(cell.x + cell.w, PanelWidth);
		EXPECT_LE(cell.y + cell.h, PanelHeight);
	}
}

TEST(InspectorPanel, MarkingTheRegistersPixelsInThePicture)
{
	std::array<std::uint32_t, 256> argb{};
	for (std::size_t i = 0; i < 256; ++i) {
		argb[i] = 0xFF000000 | static_cast<std::uint32_t>(i) * 0x010101;
	}
	const auto marked = window::marked_colours(argb, 0x10);
	EXPECT_EQ(marked[0x10], 0xFFFFFFFFu);
	EXPECT_EQ(marked[0xFF], 0xFF3F3F3Fu);
	EXPECT_EQ(marked[0x11], 0xFF040404u);

	// A picture twice the mask's size each way (every dot of a frame torn by the beam).
	const std::vector<std::uint8_t> mask{0, 1, 0, 0};
	std::vector<std::uint32_t> picture(16, 0xFF808080);
	window::mark_pixels(picture.data(), 4, 4, mask.data(), 2, 2);
	const std::vector<std::uint32_t> expected{
		0xFF202020, 0xFF202020, 0xFFFFFFFF, 0xFFFFFFFF, //
		0xFF202020, 0xFF202020, 0xFFFFFFFF, 0xFFFFFFFF, //
		0xFF202020, 0xFF202020, 0xFF202020, 0xFF202020, //
		0xFF202020, 0xFF202020, 0xFF202020, 0xFF202020, //
	};
	EXPECT_EQ(picture, expected);
}

} // namespace

namespace {

// Drawing again only what changed gives the panel drawing it whole gives, whatever changed.
TEST(InspectorPanel, DrawingAgainWhatChangedIsDrawingItWhole)
{
	const frontends::Inspection before = inspection();
	frontends::Inspection recoloured = before;
	recoloured.registers[3].first = {9, 9, 9};
	recoloured.registers[3].last = recoloured.registers[3].first;
	recoloured.registers[40].last = {200, 0, 0};
	recoloured.registers[41].written = true;
	frontends::Inspection in_flight = before;
	in_flight.upload_reached = 128;
	in_flight.pixel_mask = 0x0F;
	frontends::PointedPixel pixel;
	pixel.index = 7;
	pixel.x = 12;
	const window::PanelView was{&before, "frame 1  0.027 s", pixel, {}};
	struct Case {
		const char* what;
		window::PanelView now;
	};
	const Case cases[] = {
		{"nothing", was},
		{"colours and marks", {&recoloured, "frame 1  0.027 s", pixel, {}}},
		{"an upload and the mask", {&in_flight, "frame 1  0.027 s", pixel, {}}},
		{"the position", {&before, "frame 2  0.041 s  paused", pixel, {}}},
		{"a register pointed at", {&before, "frame 1  0.027 s", {}, std::uint8_t{200}}},
		{"nothing pointed at", {&before, "frame 1  0.027 s", {}, {}}},
	};
	for (const Case& c : cases) {
		Panel again = draw(was);
		const window::Rows rows = window::redraw_panel(c.now, was, again.pixels.data());
		const Panel whole = draw(c.now);
		EXPECT_TRUE(again.pixels == whole.pixels) << c.what;
		// Only the rows it names changed.
		const Panel first = draw(was);
		for (int y = 0; y < PanelHeight; ++y) {
			if (y < rows.first || y >= rows.end) {
				EXPECT_FALSE(whole.rows_differ(first, y, 1)) << c.what << ": row " << y;
			}
		}
	}
	EXPECT_TRUE(window::redraw_panel(was, was, draw(was).pixels.data()).empty());
}

} // namespace
