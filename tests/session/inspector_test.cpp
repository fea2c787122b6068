// The inspector's model: the grid of a frame, and pointing at pixels, cells and registers.

#include <gtest/gtest.h>

#include <vector>

#include "frontends/picture/inspector.h"
#include "machine/machine.h"

namespace {

using frontends::inspect;
using frontends::point_at;

machine::Frame graphics_frame(const std::vector<std::uint8_t>& pixels)
{
	machine::Frame frame;
	frame.number = 7;
	frame.mode = machine::VideoMode::Graphics;
	for (std::size_t i = 0; i < 256; ++i) {
		const auto level = static_cast<std::uint8_t>(i % 64);
		frame.colours[i] = {machine::expand_level(level), machine::expand_level(static_cast<std::uint8_t>(63 - level)),
			0};
	}
	frame.pixels = pixels.data();
	return frame;
}

// A frame caught in an upload: what each register showed at the top and the bottom, which
// were written, where the upload was, and the mask the frame ended with.
TEST(Inspector, TheGridOfAFrameCaughtInAnUpload)
{
	const std::vector<std::uint8_t> pixels(64000, 0);
	machine::Frame frame = graphics_frame(pixels);
	const std::vector<machine::DacChange> changes{
		{0, false, 0, {1, 2, 3}},
		{500, false, 1, {4, 5, 6}},
		{900, true, 0x7F, {}},
		{1300, false, 2, {7, 8, 9}},
	};
	frame.changes = changes;
	frontends::WrittenRegisters before;
	before.set(200);
	const frontends::Inspection seen = inspect(frame, before);
	EXPECT_EQ(seen.registers[0].first, (machine::Rgb{1, 2, 3}));
	EXPECT_EQ(seen.registers[1].first, frame.colours[1]);
	EXPECT_EQ(seen.registers[1].last, (machine::Rgb{4, 5, 6}));
	EXPECT_EQ(seen.registers[3].first, seen.registers[3].last);
	for (const std::size_t r : {0u, 1u, 2u, 200u}) {
		EXPECT_TRUE(seen.registers[r].written) << r;
	}
	EXPECT_FALSE(seen.registers[3].written);
	ASSERT_TRUE(seen.upload_reached);
	EXPECT_EQ(*seen.upload_reached, 2);
	ASSERT_TRUE(seen.pixel_mask);
	EXPECT_EQ(*seen.pixel_mask, 0x7F);
	EXPECT_EQ(frontends::summary_line(seen), "frame 7  13h  written 4  upload at 2  mask 7Fh");

	// A frame with no writes: one colour each, no upload, no mask to show.
	frame.changes = {};
	const frontends::Inspection still = inspect(frame, {});
	EXPECT_FALSE(still.upload_reached);
	EXPECT_FALSE(still.pixel_mask);
	EXPECT_EQ(frontends::summary_line(still), "frame 7  13h  written 0");
}

TEST(Inspector, PointingAtAPixelAndAtARegister)
{
	std::vector<std::uint8_t> pixels(64000, 3);
	pixels[10 * 320 + 20] = 0x95;
	pixels[199 * 320 + 319] = 0x95;
	machine::Frame frame = graphics_frame(pixels);
	const auto pointed = point_at(frame, 20, 10);
	ASSERT_TRUE(pointed);
	EXPECT_EQ(pointed->index, 0x95);
	EXPECT_EQ(pointed->colour, frame.colours[0x95]);
	EXPECT_EQ(pointed->six_bit, (machine::Rgb{0x95 % 64, 63 - 0x95 % 64, 0}));
	// The pixel mask applies to the index shown.
	frame.pixel_mask = 0x0F;
	EXPECT_EQ(point_at(frame, 20, 10)->index, 0x05);
	frame.pixel_mask = 0xFF;
	for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {320, 0}, {0, 200}}) {
		EXPECT_FALSE(point_at(frame, x, y)) << x << "," << y;
	}
	const std::vector<std::uint8_t> marked = frontends::pixels_of(frame, 0x95);
	std::size_t count = 0;
	for (const std::uint8_t m : marked) {
		count += m;
	}
	EXPECT_EQ(count, 2u);
	EXPECT_EQ(marked[10 * 320 + 20], 1);
	// Every six-bit level comes back from its eight-bit expansion.
	for (int level = 0; level < 64; ++level) {
		EXPECT_EQ(frontends::six_bit_level(machine::expand_level(static_cast<std::uint8_t>(level))), level);
	}
}

TEST(Inspector, PointingAtATextCell)
{
	machine::TextCells cells{};
	cells.fill(0x0720);
	cells[2 * 80 + 3] = 0x1E00 | 'H';
	machine::Frame frame;
	frame.mode = machine::VideoMode::Text;
	frame.cells = &cells;
	// 'H' has its left stem in the glyph's first column on row 5 of the cell.
	const auto stem = point_at(frame, 3 * 9, 2 * 16 + 5);
	ASSERT_TRUE(stem);
	EXPECT_TRUE(stem->text);
	EXPECT_EQ(stem->row, 2);
	EXPECT_EQ(stem->column, 3);
	EXPECT_EQ(stem->character, 'H');
	EXPECT_EQ(stem->attribute, 0x1E);
	EXPECT_TRUE(stem->foreground);
	EXPECT_EQ(stem->index, machine::TextAttributePalette[0xE]);
	const auto gap = point_at(frame, 3 * 9 + 3, 2 * 16 + 5);
	ASSERT_TRUE(gap);
	EXPECT_FALSE(gap->foreground);
	EXPECT_EQ(gap->index, machine::TextAttributePalette[0x1]);
	EXPECT_FALSE(point_at(frame, 720, 0));
}

// Cells of nine dots across the row, each with a character of its own: a point anywhere in a
// cell, its ninth dot included, names that cell and that character, at column 8 and beyond
// where an eight-dot reading would name another.
TEST(Inspector, PointingAtTextCellsAcrossTheScreen)
{
	machine::TextCells cells{};
	for (std::size_t i = 0; i < cells.size(); ++i) {
		// Character and attribute from the cell's place: no two cells of a row alike.
		cells[i] = static_cast<std::uint16_t>((0x10 + i % 80) << 8 | (0x30 + i % 80));
	}
	cells[2 * 80 + 8] = 0x1E00 | 'H';
	cells[2 * 80 + 9] = 0x1E00 | 0xC4;
	cells[24 * 80 + 79] = 0x4F00 | 0xDB;
	// The first and last of the line-drawing characters, and a shade just before them.
	cells[5 * 80 + 20] = 0x1E00 | 0xC0;
	cells[5 * 80 + 21] = 0x1E00 | 0xDF;
	cells[5 * 80 + 22] = 0x1E00 | 0xB0;
	machine::Frame frame;
	frame.mode = machine::VideoMode::Text;
	frame.cells = &cells;
	struct Case {
		const char* name;
		int x, y;
		int row, column;
		int character;
		bool foreground;
	};
	const Case cases[] = {
		{"the first dot", 0, 0, 0, 0, 0x30, false},
		{"a cell's last dot before its ninth", 7, 16, 1, 0, 0x30, false},
		{"a cell's ninth dot", 8, 16, 1, 0, 0x30, false},
		{"column 8, 'H's stem", 72, 2 * 16 + 5, 2, 8, 'H', true},
		{"column 8, the ninth dot of 'H'", 80, 2 * 16 + 5, 2, 8, 'H', false},
		{"column 9, a line's eighth dot", 88, 2 * 16 + 7, 2, 9, 0xC4, true},
		{"column 9, a line's ninth dot carries it on", 89, 2 * 16 + 7, 2, 9, 0xC4, true},
		{"column 10, its first dot", 90, 2 * 16 + 7, 2, 10, 0x30 + 10, false},
		{"column 40", 40 * 9 + 4, 12 * 16 + 15, 12, 40, 0x30 + 40, false},
		{"the last cell's ninth dot", 719, 399, 24, 79, 0xDB, true},
		{"the first line-drawing character's ninth dot", 20 * 9 + 8, 5 * 16 + 7, 5, 20, 0xC0, true},
		{"the last line-drawing character's ninth dot", 21 * 9 + 8, 5 * 16, 5, 21, 0xDF, true},
		{"a shade's eighth dot", 22 * 9 + 7, 5 * 16, 5, 22, 0xB0, true},
		{"a shade's ninth dot is the background", 22 * 9 + 8, 5 * 16, 5, 22, 0xB0, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const auto pointed = point_at(frame, c.x, c.y);
		ASSERT_TRUE(pointed);
		EXPECT_TRUE(pointed->text);
		EXPECT_EQ(pointed->row, c.row);
		EXPECT_EQ(pointed->column, c.column);
		EXPECT_EQ(pointed->character, c.character);
		const std::uint16_t cell = cells[static_cast<std::size_t>(c.row * 80 + c.column)];
		EXPECT_EQ(pointed->attribute, cell >> 8);
		EXPECT_EQ(pointed->foreground, c.foreground);
		const int attribute = cell >> 8;
		EXPECT_EQ(pointed->index,
			machine::TextAttributePalette[c.foreground ? attribute & 0x0F : (attribute >> 4) & 0x07]);
	}
}

// Uploads of the registers from 0 up, seen in the frame they end in or go on from: one that
// wrote 255 is complete and shows no place; one that stopped short shows the last it wrote.
TEST(Inspector, AnUploadThatCompletesShowsNoPlace)
{
	const std::vector<std::uint8_t> pixels(64000, 0);
	struct Case {
		const char* name;
		int from, to; // the registers written, one every 1,000 ticks
		const char* summary;
	};
	const Case cases[] = {
		{"all 256", 0, 255, "frame 7  13h  written 256"},
		{"the end of one begun in the frame before", 200, 255, "frame 7  13h  written 56"},
		{"one short of the end", 0, 254, "frame 7  13h  written 255  upload at 254"},
		{"the first register only", 0, 0, "frame 7  13h  written 1  upload at 0"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		machine::Frame frame = graphics_frame(pixels);
		std::vector<machine::DacChange> changes;
		for (int r = c.from; r <= c.to; ++r) {
			changes.push_back({static_cast<machine::Ticks>(1000 * (r - c.from + 1)), false,
				static_cast<std::uint8_t>(r), {9, 9, 9}});
		}
		frame.changes = changes;
		const frontends::Inspection seen = inspect(frame, {});
		EXPECT_EQ(seen.upload_reached.has_value(), c.to != 255);
		EXPECT_EQ(frontends::summary_line(seen), c.summary);
		EXPECT_EQ(seen.registers[static_cast<std::size_t>(c.to)].last, (machine::Rgb{9, 9, 9}));
	}
}

// The registers written between two frames, as the machine's observers see them.
TEST(Inspector, TheWritesSinceTheFrameBefore)
{
	machine::Machine m;
	frontends::WriteWatch watch;
	m.add_observer(&watch);
	struct Front : machine::FrontEnd {
		frontends::WriteWatch* watch = nullptr;
		std::vector<frontends::WrittenRegisters> seen;
		void frame(machine::Machine&, const machine::Frame&) override { seen.push_back(watch->written()); }
	} front;
	front.watch = &watch;
	m.set_front_end(&front);
	m.run([&m] {
		const auto write = [&m](std::uint8_t index) {
			m.port_out(0x3C8, index);
			for (int c = 0; c < 3; ++c) {
				m.port_out(0x3C9, 10);
			}
		};
		write(4);
		write(9);
		m.advance(machine::FirstFrameAt);
		write(9);
		m.advance(2 * machine::TicksPerFrame);
		return 0;
	});
	ASSERT_GE(front.seen.size(), 3u);
	EXPECT_EQ(front.seen[0].count(), 2u);
	EXPECT_TRUE(front.seen[0][4] && front.seen[0][9]);
	EXPECT_EQ(front.seen[1].count(), 1u);
	EXPECT_TRUE(front.seen[1][9]);
	EXPECT_EQ(front.seen[2].count(), 0u);
}

} // namespace
