// The palettogram: its columns against the trace of the same run, long runs, and going back.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/session/palettogram.h"
#include "machine/bios/video.h"
#include "machine/clock.h"
#include "png_file.h"
#include "run_process.h"

namespace {

using frontends::Palettogram;
using testing_support::read_file;
using testing_support::read_rgb_png;
using testing_support::RgbImage;
using testing_support::run_palette_show;
using testing_support::scratch_directory;

machine::Rgb colour_at(const RgbImage& image, int x, int y)
{
	return {image.r(x, y), image.g(x, y), image.b(x, y)};
}

// The number after "key": in a trace line.
std::uint64_t number_after(const std::string& line, const std::string& key)
{
	const std::size_t at = line.find("\"" + key + "\":");
	return at == std::string::npos ? 0 : std::stoull(line.substr(at + key.size() + 3));
}

bool is(const std::string& line, const char* event)
{
	return line.find(std::string("\"event\":\"") + event + "\"") != std::string::npos;
}

machine::Rgb expanded(machine::Rgb level)
{
	return {machine::expand_level(level.red), machine::expand_level(level.green), machine::expand_level(level.blue)};
}

// Every frame's 256 colours rebuilt from a trace: the DAC as the frame's first visible dot
// met it (beam timing), or as it stood at the frame's event (frame timing). Frames with a
// mode set since the last frame are left out (nullopt): the BIOS colours it loads are not
// traced.
std::vector<std::optional<std::array<machine::Rgb, 256>>> palettes_from_trace(const std::string& path, bool beam)
{
	struct Event {
		std::uint64_t tick;
		std::string line;
	};
	std::vector<Event> events;
	std::istringstream in(read_file(path));
	for (std::string line; std::getline(in, line);) {
		events.push_back({number_after(line, "tick"), line});
	}
	std::vector<std::optional<std::array<machine::Rgb, 256>>> palettes;
	std::array<machine::Rgb, 256> dac{};
	std::size_t next = 0;
	bool mode_set = false;
	std::uint64_t last_frame = 0;
	for (const Event& event : events) {
		if (!is(event.line, "frame")) {
			continue;
		}
		const std::uint64_t n = number_after(event.line, "n");
		const std::uint64_t first_dot = n * machine::TicksPerFrame;
		for (; next < events.size(); ++next) {
			const Event& e = events[next];
			if (beam ? e.tick > first_dot : e.tick >= event.tick) {
				break;
			}
			if (is(e.line, "mode") && e.line.find("\"ignored\"") == std::string::npos) {
				const bool graphics = number_after(e.line, "mode") == 0x13;
				for (int i = 0; i < 256; ++i) {
					dac[static_cast<std::size_t>(i)] = graphics ? machine::default_graphics_colour(i)
																: machine::default_text_colour(i);
				}
				mode_set = mode_set || e.tick > last_frame;
			} else if (is(e.line, "dac_write")) {
				unsigned r = 0, g = 0, b = 0;
				const std::size_t rgb = e.line.find("\"rgb\":[");
				std::sscanf(e.line.c_str() + rgb, "\"rgb\":[%u,%u,%u]", &r, &g, &b);
				dac[number_after(e.line, "index")] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
					static_cast<std::uint8_t>(b)};
			}
		}
		// A mode set between the first dot and the frame's event also loads the BIOS colours.
		for (std::size_t k = next; k < events.size() && events[k].tick < event.tick; ++k) {
			mode_set = mode_set || is(events[k].line, "mode");
		}
		palettes.resize(n + 1);
		if (!mode_set) {
			std::array<machine::Rgb, 256> colours;
			for (std::size_t i = 0; i < 256; ++i) {
				colours[i] = expanded(dac[i]);
			}
			palettes[n] = colours;
		}
		mode_set = false;
		last_frame = event.tick;
	}
	return palettes;
}

// Each column of a whole show's palettogram is its frame's palette as the trace records it,
// with the DAC's timing either way.
TEST(Palettogram, EveryColumnIsItsFramesPaletteInTheTrace)
{
	for (const char* timing : {"beam", "frame"}) {
		SCOPED_TRACE(timing);
		const std::string dir = scratch_directory();
		const auto run = run_palette_show({"--headless", "--dac-timing", timing, "--keys",
			"Enter@1 Space@4 Space@7 x@12", "--trace", dir + "/trace.jsonl", "--palettogram", dir + "/p.png"});
		ASSERT_EQ(run.status, 'x') << run.err;
		const auto palettes = palettes_from_trace(dir + "/trace.jsonl", timing == std::string("beam"));
		const RgbImage image = read_rgb_png(dir + "/p.png");
		ASSERT_GT(palettes.size(), 800u);
		ASSERT_GE(image.width, Palettogram::x_of_column(palettes.size() - 1));
		ASSERT_GE(image.height, Palettogram::y_of_register(255));
		std::size_t checked = 0;
		for (std::size_t n = 0; n < palettes.size(); ++n) {
			if (!palettes[n]) {
				continue;
			}
			++checked;
			for (int r = 0; r < 256; ++r) {
				const machine::Rgb want = (*palettes[n])[static_cast<std::size_t>(r)];
				const machine::Rgb got = colour_at(image, Palettogram::x_of_column(n), Palettogram::y_of_register(r));
				if (!(got == want)) {
					FAIL() << "frame " << n << " register " << r << ": " << int{got.red} << "," << int{got.green} << ","
						   << int{got.blue} << ", the trace's " << int{want.red} << "," << int{want.green} << ","
						   << int{want.blue};
				}
			}
		}
		// Only the frames of the mode sets to 13h and back are left out.
		EXPECT_EQ(checked + 2, palettes.size());
		// Right of the last column, nothing of the registers.
		const machine::Rgb beyond = colour_at(image, Palettogram::x_of_column(palettes.size()), Palettogram::y_of_register(128));
		EXPECT_EQ(beyond, (machine::Rgb{0x20, 0x20, 0x20}));
	}
}

// A frame whose registers tell its number and the register: (n mod 256, n / 256, r).
machine::Frame numbered_frame(std::uint64_t n)
{
	machine::Frame frame;
	frame.number = n;
	frame.time = machine::frame_start(n);
	frame.mode = n < 10 ? machine::VideoMode::Text : machine::VideoMode::Graphics;
	for (std::size_t r = 0; r < 256; ++r) {
		frame.colours[r] = {static_cast<std::uint8_t>(n % 256), static_cast<std::uint8_t>(n / 256),
			static_cast<std::uint8_t>(r)};
	}
	return frame;
}

std::uint64_t frame_of(const Palettogram::Picture& picture, std::size_t column, int r = 7)
{
	const std::uint32_t c = picture.pixels[static_cast<std::size_t>(
		Palettogram::y_of_register(r) * picture.width + Palettogram::x_of_column(column))];
	EXPECT_EQ(c & 0xFF, static_cast<std::uint32_t>(r));
	return (c >> 16 & 0xFF) + 256 * (c >> 8 & 0xFF);
}

// A long run: a power of two of frames a column, each column its first frame's colours.
TEST(Palettogram, ALongRunShowsTheFirstFrameOfEveryColumn)
{
	struct Case {
		std::uint64_t frames;
		std::uint64_t per_column;
		std::size_t columns;
	};
	for (const Case c : {Case{2048, 1, 2048}, Case{2049, 2, 1025}, Case{5000, 4, 1250}, Case{40000, 32, 1250}}) {
		SCOPED_TRACE(c.frames);
		Palettogram p;
		for (std::uint64_t n = 0; n < c.frames; ++n) {
			p.frame(numbered_frame(n));
		}
		EXPECT_EQ(p.frames_per_column(), c.per_column);
		ASSERT_EQ(p.columns(), c.columns);
		const Palettogram::Picture picture = p.draw({});
		for (std::size_t column = 0; column < c.columns; ++column) {
			ASSERT_EQ(frame_of(picture, column), column * c.per_column) << "column " << column;
		}
		EXPECT_EQ(p.column_of_frame(c.frames - 1), static_cast<int>(c.columns) - 1);
		EXPECT_EQ(p.column_of_frame(c.frames), -1);
	}
}

// A column is the registers at the frame's first dot: a write at that very tick shows there,
// one a tick later from the second dot on, in graphics and in text mode alike.
TEST(Palettogram, AColumnIsTheRegistersAtTheFramesFirstDot)
{
	for (const std::uint64_t n : {std::uint64_t{3}, std::uint64_t{20}}) {
		SCOPED_TRACE(n < 10 ? "text mode" : "mode 13h");
		machine::Frame frame = numbered_frame(n);
		frame.timing = machine::DacTiming::Beam;
		const machine::Rgb written{200, 100, 50};
		const std::vector<machine::DacChange> changes{
			{0, false, 3, written},
			{0, true, 0x0F, {}},
			{0, false, 4, written},
			{1, false, 5, written},
			{machine::TicksPerDot, false, 6, written},
		};
		frame.changes = changes;
		Palettogram p;
		p.frame(frame);
		const Palettogram::Picture picture = p.draw({});
		const auto at = [&](int r) {
			const std::uint32_t c = picture.pixels[static_cast<std::size_t>(
				Palettogram::y_of_register(r) * picture.width + Palettogram::x_of_column(0))];
			return machine::Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
				static_cast<std::uint8_t>(c)};
		};
		EXPECT_EQ(at(3), written);
		EXPECT_EQ(at(4), written) << "after the pixel mask, at the same tick";
		EXPECT_EQ(at(5), frame.colours[5]) << "a tick after the first dot";
		EXPECT_EQ(at(6), frame.colours[6]);
		EXPECT_EQ(at(7), frame.colours[7]);
		EXPECT_EQ(at(15), frame.colours[15]) << "the pixel mask is no register";
	}
}

// Going back over a run (frames numbered again from an earlier one) drops the columns after
// it; from the first frame again, the picture is that of a run that went straight through.
TEST(Palettogram, GoingBackDropsTheColumnsAfter)
{
	const auto straight = [](std::uint64_t frames) {
		Palettogram p;
		for (std::uint64_t n = 0; n < frames; ++n) {
			p.frame(numbered_frame(n));
		}
		return p.draw({}).pixels;
	};
	Palettogram p;
	for (std::uint64_t n = 0; n < 3000; ++n) {
		p.frame(numbered_frame(n));
	}
	// Back to the second frame of a column of two, and on from there.
	for (std::uint64_t n = 1001; n < 1500; ++n) {
		p.frame(numbered_frame(n));
	}
	EXPECT_EQ(p.frames_per_column(), 2u);
	ASSERT_EQ(p.columns(), 750u);
	const Palettogram::Picture picture = p.draw({});
	for (std::size_t column = 0; column < 750; ++column) {
		ASSERT_EQ(frame_of(picture, column), 2 * column);
	}
	EXPECT_EQ(p.column_of_frame(1499), 749);
	EXPECT_EQ(p.column_of_frame(1500), -1);
	for (std::uint64_t n = 0; n < 300; ++n) {
		p.frame(numbered_frame(n));
	}
	EXPECT_EQ(p.draw({}).pixels, straight(300));
}

// Keys, seconds and the mode change are marked above and below the registers, never on them.
TEST(Palettogram, MarksStayOutsideTheRegisters)
{
	Palettogram p;
	for (std::uint64_t n = 0; n < 200; ++n) {
		p.frame(numbered_frame(n));
	}
	const machine::Ticks key_at = machine::frame_start(150);
	const Palettogram::Picture marked = p.draw(std::vector<machine::Ticks>{key_at});
	const Palettogram::Picture plain = p.draw({});
	const auto pixel = [](const Palettogram::Picture& picture, int x, int y) {
		return picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
	};
	EXPECT_EQ(pixel(marked, Palettogram::x_of_column(150), Palettogram::GridTop - 2), 0xFFFFFF00u);
	EXPECT_NE(pixel(plain, Palettogram::x_of_column(150), Palettogram::GridTop - 2), 0xFFFFFF00u);
	// The mode changes at frame 10: a line above that column.
	EXPECT_EQ(pixel(plain, Palettogram::x_of_column(10), 1), 0xFF00C0FFu);
	// The second at 1 s: a tick below the registers under the first frame shown from then on.
	const std::size_t second = (machine::TicksPerSecond - machine::FirstFrameAt + machine::TicksPerFrame - 1)
		/ machine::TicksPerFrame;
	EXPECT_EQ(pixel(plain, Palettogram::x_of_column(second), Palettogram::y_of_register(255) + 2), 0xFFA0A0A0u);
	for (std::size_t column = 0; column < 200; ++column) {
		ASSERT_EQ(frame_of(marked, column, 0), column);
		ASSERT_EQ(frame_of(marked, column, 255), column);
	}
}

// The key that ends a run comes after its last frame: it is marked at the last column. A
// time after the frame that would have come next has no column.
TEST(Palettogram, TheLastKeyIsMarkedAtTheLastColumn)
{
	Palettogram p;
	for (std::uint64_t n = 0; n < 100; ++n) {
		p.frame(numbered_frame(n));
	}
	const auto marked_at = [&](machine::Ticks t) {
		const Palettogram::Picture picture = p.draw(std::vector<machine::Ticks>{t});
		std::vector<int> columns;
		for (int x = 0; x < picture.width; ++x) {
			if (picture.pixels[static_cast<std::size_t>((Palettogram::GridTop - 2) * picture.width + x)] == 0xFFFFFF00u) {
				columns.push_back(x - Palettogram::GridLeft);
			}
		}
		return columns;
	};
	EXPECT_EQ(marked_at(machine::frame_start(99) + 1), std::vector<int>{99});
	EXPECT_EQ(marked_at(machine::frame_start(100)), std::vector<int>{99});
	EXPECT_EQ(marked_at(machine::frame_start(100) + 1), std::vector<int>{});
	EXPECT_EQ(marked_at(machine::frame_start(98) + 1), std::vector<int>{99});
}

// A run that ends before its first frame writes no palettogram and says so; the break's
// status stands.
TEST(Palettogram, NoFrameNoPicture)
{
	const std::string dir = scratch_directory();
	const auto run = run_palette_show({"--headless", "--keys", "Ctrl-C@0", "--palettogram", dir + "/p.png"});
	EXPECT_EQ(run.status, 130) << run.err;
	EXPECT_NE(run.err.find("nothing written to " + dir + "/p.png: the run ended before its first frame"),
		std::string::npos)
		<< run.err;
}

} // namespace
