// The recorder on frames made by hand: each file is decoded and played back as a viewer would,
// and what it shows is compared with the frames that went in.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "decode.h"
#include "film.h"
#include "frontends/record/apng_writer.h"
#include "frontends/record/recorder.h"
#include "frontends/record/y4m_writer.h"
#include "run_process.h"

namespace record_test {
namespace {

using record::Recorder;
using record::Settings;

// A recorder writing to a fresh directory; its file is name there.
struct Session {
	std::string path;
	Recorder recorder;

	explicit Session(const std::string& name, Settings settings = {})
		: path(testing_support::scratch_directory() + "/" + name), recorder(with_path(settings, path))
	{
		EXPECT_EQ(recorder.open(), "");
	}

	void finish() { EXPECT_EQ(recorder.finish(), ""); }

	static Settings with_path(Settings settings, const std::string& path)
	{
		settings.path = path;
		return settings;
	}
};

// Hundredths of a second in n VGA frames, to the nearest.
std::uint64_t centiseconds(std::uint64_t n)
{
	return (n * 100'000 + 35'043) / 70'086;
}

// The GIF plays the film on its grid of slots: every frame starts on a slot boundary, the
// delays add up to the film's length, and each slot shows the VGA frame at its middle.
void expect_gif_plays(const Decoded& gif, const Film& film, std::uint64_t slot_cs)
{
	ASSERT_EQ(gif.error, "");
	ASSERT_FALSE(gif.frames.empty());
	const std::uint64_t total = centiseconds(film.frames());
	const std::uint64_t slots = std::max<std::uint64_t>(1, total / slot_cs);
	const auto boundary = [&](std::uint64_t k) { return k < slots ? k * slot_cs : total; };
	std::vector<std::uint64_t> starts;
	std::uint64_t t = 0;
	for (const Shown& frame : gif.frames) {
		starts.push_back(t);
		EXPECT_TRUE(t % slot_cs == 0 && t < total) << "a frame starts at " << t << " cs";
		t += frame.delay_num;
	}
	EXPECT_EQ(t, total) << "the delays add up to the clip's length";
	std::size_t shown = 0;
	std::size_t compared_shown = 0;
	std::uint64_t compared_frame = 0;
	for (std::uint64_t k = 0; k < slots; ++k) {
		while (shown + 1 < starts.size() && starts[shown + 1] <= boundary(k)) {
			++shown;
		}
		const std::uint64_t vga_frame = (boundary(k) + boundary(k + 1)) * 35'043 / 100'000;
		ASSERT_LT(vga_frame, film.frames());
		// Still stretches are compared once.
		if (k > 0 && shown == compared_shown && film.same_look(vga_frame, compared_frame)) {
			continue;
		}
		ASSERT_EQ(gif.frames[shown].pixels, film.looks(vga_frame)) << "slot " << k << ", VGA frame " << vga_frame;
		compared_shown = shown;
		compared_frame = vga_frame;
	}
}

// The APNG shows every VGA frame of the film for exactly its 500/35043 s.
void expect_apng_plays(const Decoded& apng, const Film& film)
{
	ASSERT_EQ(apng.error, "");
	EXPECT_EQ(apng.declared_frames, apng.frames.size());
	std::size_t vga_frame = 0;
	for (std::size_t n = 0; n < apng.frames.size(); ++n) {
		const Shown& frame = apng.frames[n];
		ASSERT_EQ(frame.delay_den, 35'043u);
		ASSERT_TRUE(frame.delay_num > 0 && frame.delay_num % 500 == 0) << frame.delay_num;
		for (std::uint32_t i = 0; i < frame.delay_num / 500; ++i, ++vga_frame) {
			ASSERT_LT(vga_frame, film.frames());
			const bool checked = i > 0 && film.same_look(vga_frame, vga_frame - 1);
			if (!checked) {
				ASSERT_EQ(frame.pixels, film.looks(vga_frame)) << "APNG frame " << n << ", VGA frame " << vga_frame;
			}
		}
	}
	EXPECT_EQ(vga_frame, film.frames());
}

struct TimelineCase {
	const char* name;
	int frames;
	int slot_cs;
};

const TimelineCase timeline_cases[] = {
	{"one frame, shorter than a slot", 1, 2},
	{"two frames", 2, 2},
	{"three frames, the last slot takes the odd hundredth", 3, 2},
	{"a second", 70, 2},
	{"a second and a frame", 71, 2},
	{"two seconds", 143, 2},
	{"25 a second", 71, 4},
	{"10 a second", 143, 10},
};

TEST(Gif, SlotsAddUpToTheClipAndShowTheFrameAtTheirMiddle)
{
	for (const auto& c : timeline_cases) {
		SCOPED_TRACE(c.name);
		Settings settings;
		settings.gif_frame_cs = c.slot_cs;
		Session session("clip.gif", settings);
		Film film;
		for (int i = 0; i < c.frames; ++i) {
			film.shoot(session.recorder);
			film.rotate();
		}
		session.finish();
		expect_gif_plays(decode_gif(session.path), film, static_cast<std::uint64_t>(c.slot_cs));
	}
}

TEST(Gif, EachFrameHasItsOwnExactColoursAndOnlyWhatChanged)
{
	Session session("clip.gif");
	Film film;
	film.shoot(session.recorder, 3);
	film.rotate();
	film.shoot(session.recorder, 3);
	film.paint(10, 20, 30, 40, 7); // drawing under still colours
	film.shoot(session.recorder, 3);
	session.finish();
	const Decoded gif = decode_gif(session.path);
	expect_gif_plays(gif, film, 2);
	ASSERT_EQ(gif.frames.size(), 3u) << "still stretches are one frame each";
	EXPECT_EQ(gif.frames[1].w, Film::Width) << "new colours: everything changed";
	EXPECT_EQ(gif.frames[2].x, 10);
	EXPECT_EQ(gif.frames[2].y, 20);
	EXPECT_EQ(gif.frames[2].w, 30);
	EXPECT_EQ(gif.frames[2].h, 40);
}

// Longer than 655.35 s, the most one GIF frame can last, and than the 131 VGA frames one APNG
// delay can hold: both split the still picture into frames that show it again.
TEST(Recording, AStillPictureOfAnyLengthKeepsItsTime)
{
	for (const char* name : {"still.gif", "still.apng"}) {
		SCOPED_TRACE(name);
		Session session(name);
		Film film;
		film.shoot(session.recorder, 2);
		film.rotate();
		film.shoot(session.recorder, 47'000);
		film.rotate();
		film.shoot(session.recorder, 2);
		session.finish();
		if (std::string(name).ends_with(".gif")) {
			const Decoded gif = decode_gif(session.path);
			expect_gif_plays(gif, film, 2);
			// The longest delay that keeps frames on the 2/100 s grid.
			EXPECT_TRUE(std::any_of(gif.frames.begin(), gif.frames.end(),
				[](const Shown& f) { return f.delay_num == 65'534; }));
		} else {
			expect_apng_plays(decode_apng(session.path), film);
		}
	}
}

// Fading colours: more than 256 in all.
TEST(Apng, EveryVgaFrameComesBackExactlyInTrueColour)
{
	Session session("clip.apng");
	Film film;
	for (int i = 0; i < 20; ++i) {
		film.shoot(session.recorder);
		film.rotate();
		film.darken();
	}
	film.shoot(session.recorder, 200);
	film.paint(100, 50, 5, 6, 200);
	film.shoot(session.recorder, 2);
	film.rotate();
	film.shoot(session.recorder);
	session.finish();
	const Decoded apng = decode_apng(session.path);
	expect_apng_plays(apng, film);
	EXPECT_EQ(apng.colour_type, 2);
	// As ffmpeg reads pHYs: a pixel 5 wide to 6 tall, the sample aspect ratio ffprobe shows.
	EXPECT_EQ(apng.phys_x * 6, apng.phys_y * 5) << "320 x 200 fills a 4:3 screen";
	// The still stretch is one frame held (131 VGA frames, then the rest), the drawing only its
	// rectangle.
	const auto drawn = std::find_if(apng.frames.begin(), apng.frames.end(), [](const Shown& f) { return f.w == 5; });
	ASSERT_NE(drawn, apng.frames.end());
	EXPECT_EQ(drawn->x, 100);
	EXPECT_EQ(drawn->y, 50);
	EXPECT_EQ(drawn->h, 6);
}

struct CornerCase {
	const char* name;
	bool true_colour;
	int x, y, w, h;
};

const CornerCase corner_cases[] = {
	{"the bottom right pixel, true colour", true, 319, 199, 1, 1},
	{"the top left corner, true colour", true, 0, 0, 3, 2},
	{"the bottom right pixel, indexed", false, 319, 199, 1, 1},
	{"the top left corner, indexed", false, 0, 0, 3, 2},
};

// A frame after the first stores just the rectangle whose colours changed, even one pixel at
// an edge, and decodes back to the whole frame drawn over the one before.
TEST(Apng, AFrameAfterTheFirstHoldsOnlyTheRectangleWhoseColoursChanged)
{
	for (const CornerCase& c : corner_cases) {
		SCOPED_TRACE(c.name);
		Session session("corner.apng");
		Film film;
		// Fading while rotating shows far more than 256 colours in all.
		for (int i = 0; i < (c.true_colour ? 20 : 1); ++i) {
			film.shoot(session.recorder);
			if (c.true_colour) {
				film.rotate();
				film.darken();
			}
		}
		film.shoot(session.recorder);
		film.paint(c.x, c.y, c.w, c.h, 128); // an index none of the corners has
		film.shoot(session.recorder, 3);
		session.finish();
		const Decoded apng = decode_apng(session.path);
		expect_apng_plays(apng, film);
		EXPECT_EQ(apng.colour_type, c.true_colour ? 2 : 3);
		ASSERT_GE(apng.frames.size(), 2u);
		const Shown& last = apng.frames.back();
		EXPECT_EQ(last.delay_num, 3 * 500u);
		EXPECT_EQ((std::array{last.x, last.y, last.w, last.h}), (std::array{c.x, c.y, c.w, c.h}));
	}

	// New indices of the very colours on screen change nothing: the frame before is held.
	Session session("same.apng");
	Film film;
	film.grey(40); // entries 0 and 4 are one grey
	film.paint(0, 0, Film::Width, Film::Height, 0);
	film.shoot(session.recorder);
	film.paint(0, 0, Film::Width, Film::Height, 4);
	film.shoot(session.recorder, 2);
	session.finish();
	const Decoded apng = decode_apng(session.path);
	expect_apng_plays(apng, film);
	ASSERT_EQ(apng.frames.size(), 1u);
	EXPECT_EQ(apng.frames[0].delay_num, 3 * 500u);
}

struct TransparentCase {
	const char* name;
	std::vector<std::vector<std::uint32_t>> pictures; // 4 x 2 pixels each
	std::uint64_t inexact_frames;
	int kept_in_last;
};

const TransparentCase transparent_cases[] = {
	{"the colour tried first is in the first picture",
		{{0x010101, 0x102030, 0x102030, 0x405060, 0x010101, 0x010102, 0x102030, 0x405060},
			{0x010101, 0x102030, 0x777777, 0x405060, 0x010101, 0x010102, 0x102030, 0x777777}},
		0, 2},
	// No VGA frame can: 1 is none of its levels.
	{"a later picture shows the transparent colour",
		{{0x102030, 0x102030, 0x405060, 0x405060, 0x102030, 0x102030, 0x405060, 0x405060},
			{0x102030, 0x010101, 0x405060, 0x405060, 0x102030, 0x102030, 0x888888, 0x405060},
			{0x102030, 0x102030, 0x405060, 0x405060, 0x102030, 0x102030, 0x999999, 0x405060}},
		1, 2},
};

// Pixels that keep their colour are written transparent, in a colour the first picture does
// not show; a later picture that shows it gets the nearest colour there, and says so.
TEST(Apng, TransparentPixelsKeepTheFrameBeforeAndNoShownColourIsTransparent)
{
	for (const TransparentCase& c : transparent_cases) {
		SCOPED_TRACE(c.name);
		const std::string path = testing_support::scratch_directory() + "/transparent.apng";
		frontends::OutputFile file;
		ASSERT_EQ(file.open(path), "");
		record::ApngWriter writer(file, 4, 2, {}, {}, 0);
		for (const std::vector<std::uint32_t>& pixels : c.pictures) {
			record::Picture picture;
			picture.width = 4;
			picture.height = 2;
			picture.pixels = pixels.data();
			picture.frames = 1;
			writer.add(picture);
		}
		writer.finish();
		ASSERT_EQ(writer.error(), "");
		EXPECT_EQ(writer.inexact_frames(), c.inexact_frames);
		ASSERT_EQ(file.commit(), "");
		const Decoded apng = decode_apng(path);
		ASSERT_EQ(apng.error, "");
		ASSERT_TRUE(apng.transparent_colour.has_value());
		const std::uint32_t transparent = *apng.transparent_colour;
		EXPECT_EQ(std::count(c.pictures[0].begin(), c.pictures[0].end(), transparent), 0);
		ASSERT_EQ(apng.frames.size(), c.pictures.size());
		for (std::size_t i = 0; i < c.pictures.size(); ++i) {
			std::vector<std::uint32_t> expected = c.pictures[i];
			std::replace(expected.begin(), expected.end(), transparent, transparent ^ 1);
			EXPECT_EQ(apng.frames[i].pixels, expected) << "frame " << i;
		}
		// The last rectangle is 2 x 2, and two of its pixels keep their colours.
		EXPECT_EQ(apng.frames.back().kept, c.kept_in_last);
	}
}

// Rotation only moves the same colours between entries: 256 colours in all, and an
// unchanging grey palette with a second one later few more.
TEST(Apng, AClipOfFewColoursIsIndexedAndLibpngReadsItsFirstFrame)
{
	Session session("few.png");
	Film film;
	for (int i = 0; i < 5; ++i) {
		film.shoot(session.recorder);
		film.rotate();
	}
	session.finish();
	expect_apng_plays(decode_apng(session.path), film);
	EXPECT_EQ(decode_apng(session.path).colour_type, 3);

	Session grey("grey.png");
	film = Film();
	film.grey(40);
	film.shoot(grey.recorder, 5);
	film.paint(0, 0, 320, 10, 3);
	film.shoot(grey.recorder, 5);
	film.grey(100);
	film.shoot(grey.recorder, 5);
	grey.finish();
	const std::string path = grey.path;
	const Decoded apng = decode_apng(path);
	expect_apng_plays(apng, film);
	EXPECT_EQ(apng.colour_type, 3);

	png_image png{};
	png.version = PNG_IMAGE_VERSION;
	ASSERT_NE(png_image_begin_read_from_file(&png, path.c_str()), 0) << png.message;
	png.format = PNG_FORMAT_RGB;
	std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
	ASSERT_NE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr), 0) << png.message;
	const std::vector<std::uint32_t>& first = film.looks(0);
	for (std::size_t i = 0; i < first.size(); ++i) {
		const std::uint32_t c = static_cast<std::uint32_t>(rgb[3 * i]) << 16
			| static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
		ASSERT_EQ(c, first[i]) << "pixel " << i;
	}
}

struct YuvCase {
	const char* name;
	machine::Rgb rgb;
	record::Yuv yuv;
};

const YuvCase yuv_cases[] = {
	{"black", {0, 0, 0}, {16, 128, 128}},
	{"white", {255, 255, 255}, {235, 128, 128}},
	{"red", {255, 0, 0}, {81, 90, 240}},
	{"green", {0, 255, 0}, {145, 54, 34}},
	{"blue", {0, 0, 255}, {41, 240, 110}},
	{"grey", {128, 128, 128}, {126, 128, 128}},
};

TEST(Y4m, ColoursAreLimitedRangeBt601)
{
	for (const auto& c : yuv_cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(record::to_yuv(c.rgb), c.yuv);
	}
}

TEST(Y4m, EveryVgaFrameAtTheVgaRate)
{
	Session session("clip.y4m");
	Film film;
	film.shoot(session.recorder, 2);
	film.rotate();
	film.shoot(session.recorder, 3);
	session.finish();
	const Y4m video = decode_y4m(session.path);
	EXPECT_EQ(video.header, "YUV4MPEG2 W320 H200 F35043:500 Ip A5:6 C444 XCOLORRANGE=LIMITED");
	ASSERT_EQ(video.frames.size(), film.frames());
	const std::size_t plane = Film::Width * Film::Height;
	for (std::size_t n = 0; n < film.frames(); ++n) {
		const std::vector<std::uint32_t>& looks = film.looks(n);
		for (std::size_t i = 0; i < plane; i += 97) {
			const record::Yuv want = record::to_yuv({static_cast<std::uint8_t>(looks[i] >> 16),
				static_cast<std::uint8_t>(looks[i] >> 8), static_cast<std::uint8_t>(looks[i])});
			ASSERT_EQ((record::Yuv{video.frames[n][i], video.frames[n][plane + i], video.frames[n][2 * plane + i]}), want)
				<< "frame " << n << " pixel " << i;
		}
	}
}

struct WindowCase {
	const char* name;
	machine::Ticks from;
	machine::Ticks to;
	std::uint64_t first;
	std::uint64_t count;
};

const WindowCase window_cases[] = {
	{"everything", 0, record::NoEnd, 0, 10},
	{"from inside frame 3", machine::frame_start(3) + 5, record::NoEnd, 3, 7},
	{"from the start of frame 3", machine::frame_start(3), record::NoEnd, 3, 7},
	{"from just before frame 3", machine::frame_start(3) - 1, record::NoEnd, 2, 8},
	{"before the first frame", 1, record::NoEnd, 0, 10},
	{"to the start of frame 5", 0, machine::frame_start(5), 0, 5},
	{"to just after it", 0, machine::frame_start(5) + 1, 0, 6},
	{"frames 4 to 6", machine::frame_start(4), machine::frame_start(7), 4, 3},
};

TEST(Recorder, KeepsTheFramesOnScreenBetweenFromAndTo)
{
	for (const auto& c : window_cases) {
		SCOPED_TRACE(c.name);
		Settings settings;
		settings.path = "unused.gif";
		settings.from = c.from;
		settings.to = c.to;
		Recorder recorder(settings);
		Film film;
		for (int i = 0; i < 10; ++i) {
			film.shoot(recorder);
			film.rotate();
		}
		EXPECT_EQ(recorder.clip().first_number(), c.first);
		EXPECT_EQ(recorder.clip().frames(), c.count);
	}
}

TEST(Recorder, ScaledOutputIsFourByThreeWithThePixelUnderEachCentre)
{
	Settings settings;
	settings.scale = 2;
	Session session("scaled.apng", settings);
	Film film;
	film.shoot(session.recorder);
	session.finish();
	const Decoded apng = decode_apng(session.path);
	ASSERT_EQ(apng.error, "");
	ASSERT_EQ(apng.width, 640);
	ASSERT_EQ(apng.height, 480);
	EXPECT_EQ(apng.phys_x, 0u) << "square pixels: no shape recorded";
	const std::vector<std::uint32_t>& source = film.looks(0);
	for (int y = 0; y < 480; ++y) {
		for (int x = 0; x < 640; ++x) {
			// Output pixel centres at (x + 0.5) / 2 and (y + 0.5) * 200 / 480 source pixels.
			const int sx = (2 * x + 1) / 4;
			const int sy = (2 * y + 1) * 200 / 960;
			ASSERT_EQ(apng.frames[0].pixels[static_cast<std::size_t>(y * 640 + x)],
				source[static_cast<std::size_t>(sy * 320 + sx)])
				<< x << "," << y;
		}
	}
}

TEST(Recorder, AClipTakesTheSizeOfItsFirstFrameAndFitsTheOtherModeToIt)
{
	Session session("modes.apng");
	machine::TextCells cells{};
	cells.fill(0x1F41); // 'A', white on blue
	machine::Frame text;
	text.mode = machine::VideoMode::Text;
	text.time = machine::frame_start(0);
	text.cells = &cells;
	for (int i = 0; i < 256; ++i) {
		text.colours[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), 0, 0};
	}
	session.recorder.frame(text);
	std::vector<std::uint8_t> pixels(320 * 200);
	for (std::size_t i = 0; i < pixels.size(); ++i) {
		pixels[i] = static_cast<std::uint8_t>(i % 320 < 160 ? 10 : 20);
	}
	machine::Frame graphics = text;
	graphics.number = 1;
	graphics.time = machine::frame_start(1);
	graphics.mode = machine::VideoMode::Graphics;
	graphics.pixels = pixels.data();
	session.recorder.frame(graphics);
	session.finish();
	const Decoded apng = decode_apng(session.path);
	ASSERT_EQ(apng.error, "");
	// A clip that starts on the text screen is 640 x 400: the text in 8-dot characters, the
	// graphics with whole pixels, two by two.
	ASSERT_EQ(apng.width, 640);
	ASSERT_EQ(apng.height, 400);
	ASSERT_EQ(apng.frames.size(), 2u);
	EXPECT_EQ(apng.phys_x * 6, apng.phys_y * 5) << "a pixel 5 wide to 6 tall";
	for (int x = 0; x < 640; ++x) {
		const std::uint32_t want = x < 320 ? 10u << 16 : 20u << 16;
		ASSERT_EQ(apng.frames[1].pixels[static_cast<std::size_t>(x)], want) << "column " << x;
		ASSERT_EQ(apng.frames[1].pixels[static_cast<std::size_t>(399 * 640 + x)], want) << "column " << x;
	}
	// Each character cell is the font's eight columns: 'A' (row 7 of its glyph, 0xFE: every
	// column but the last) in white on blue (DAC entries 63 and 1 here), the cells side by
	// side with no ninth column.
	const auto dot = [&](int x, int y) { return apng.frames[0].pixels[static_cast<std::size_t>(y * 640 + x)]; };
	for (int cell = 0; cell < 3; ++cell) {
		for (int column = 0; column < 8; ++column) {
			EXPECT_EQ(dot(cell * 8 + column, 7), column < 7 ? 63u << 16 : 1u << 16) << "cell " << cell << ", column " << column;
		}
	}
}

// A picture of more than 256 colours as a GIF frame shows it: the 256 colours the most dots of
// drawn show, each exactly, and every other dot the nearest of them (by the sum of the squared
// differences of red, green and blue).
void expect_most_used_and_nearest(const std::vector<std::uint32_t>& drawn, const std::vector<std::uint32_t>& shown)
{
	ASSERT_EQ(shown.size(), drawn.size());
	std::map<std::uint32_t, std::size_t> uses;
	for (const std::uint32_t colour : drawn) {
		++uses[colour];
	}
	const std::set<std::uint32_t> kept(shown.begin(), shown.end());
	ASSERT_EQ(kept.size(), std::min<std::size_t>(uses.size(), 256));
	std::size_t least_kept = SIZE_MAX;
	std::size_t most_dropped = 0;
	for (const auto& [colour, count] : uses) {
		if (kept.contains(colour)) {
			least_kept = std::min(least_kept, count);
		} else {
			most_dropped = std::max(most_dropped, count);
		}
	}
	EXPECT_GE(least_kept, most_dropped) << "a colour kept is used no less than one dropped";
	const auto distance = [](std::uint32_t a, std::uint32_t b) {
		const machine::Rgb p = machine::unpack(a);
		const machine::Rgb q = machine::unpack(b);
		return (p.red - q.red) * (p.red - q.red) + (p.green - q.green) * (p.green - q.green)
			+ (p.blue - q.blue) * (p.blue - q.blue);
	};
	for (std::size_t i = 0; i < drawn.size(); ++i) {
		ASSERT_TRUE(uses.contains(shown[i])) << "dot " << i << " shows a colour the picture has not";
		if (kept.contains(drawn[i])) {
			ASSERT_EQ(shown[i], drawn[i]) << "dot " << i;
			continue;
		}
		int nearest = INT_MAX;
		for (const std::uint32_t colour : kept) {
			nearest = std::min(nearest, distance(drawn[i], colour));
		}
		ASSERT_EQ(distance(drawn[i], shown[i]), nearest) << "dot " << i;
	}
}

// A y4m frame (its Y, U and V planes) against the picture it records.
void expect_y4m_frame(const std::vector<std::uint8_t>& planes, const std::vector<std::uint32_t>& picture)
{
	const std::size_t count = picture.size();
	ASSERT_EQ(planes.size(), 3 * count);
	for (std::size_t i = 0; i < count; ++i) {
		const record::Yuv want = record::to_yuv(machine::unpack(picture[i]));
		ASSERT_TRUE(planes[i] == want.y && planes[count + i] == want.u && planes[2 * count + i] == want.v)
			<< "dot " << i << " is " << int{planes[i]} << "," << int{planes[count + i]} << ","
			<< int{planes[2 * count + i]};
	}
}

TEST(Recorder, AnUnwritablePlaceIsSaidAtOnceAndNothingIsLeftBehind)
{
	Settings settings;
	settings.path = "/nonexistent/dir/clip.gif";
	Recorder unwritable(settings);
	EXPECT_EQ(unwritable.open(), "cannot write /nonexistent/dir/clip.gif: No such file or directory");

	const std::string dir = testing_support::scratch_directory();
	settings.path = dir + "/empty.apng";
	Recorder empty(settings);
	ASSERT_EQ(empty.open(), "");
	EXPECT_NE(empty.finish(), "");
	EXPECT_TRUE(std::filesystem::is_empty(dir)) << "neither the file nor its temporary";
}

// Frames whose colours changed under the beam, as beam timing hands them over: recorded at
// 640 x 400, every dot as the beam drew it. The first shows two sets of 256 grey and red
// levels split mid-screen, 512 colours; the second one set again.
TEST(Recording, FramesTornByTheBeamAreRecordedDotForDot)
{
	std::vector<std::uint8_t> pixels(320 * 200);
	for (std::size_t i = 0; i < pixels.size(); ++i) {
		pixels[i] = static_cast<std::uint8_t>(i % 320 * 256 / 320);
	}
	std::array<machine::Rgb, 256> greys{};
	std::vector<machine::DacChange> changes;
	for (int e = 0; e < 256; ++e) {
		const auto level = static_cast<std::uint8_t>(e);
		greys[static_cast<std::size_t>(e)] = {level, level, level};
		// An upload begun on scanline 150, one register every 2,001 ticks.
		changes.push_back({150 * machine::TicksPerLine + static_cast<machine::Ticks>(e) * 2001, false, level,
			{level, 0, 0}});
	}
	// Four torn frames, then four of the red levels: long enough for the GIF's slots to show
	// both.
	const auto frames = [&](std::vector<std::vector<std::uint32_t>>* drawn) {
		std::vector<machine::Frame> result(8);
		for (std::size_t n = 0; n < result.size(); ++n) {
			machine::Frame& frame = result[n];
			frame.number = n;
			frame.time = machine::frame_start(n);
			frame.mode = machine::VideoMode::Graphics;
			frame.timing = machine::DacTiming::Beam;
			frame.pixels = pixels.data();
			frame.colours = greys;
			if (n < 4) {
				frame.changes = changes;
			} else {
				for (const machine::DacChange& change : changes) {
					frame.colours[change.index] = change.colour;
				}
			}
			if (drawn != nullptr && (n == 0 || n == 4)) {
				drawn->emplace_back(640 * 400);
				machine::render_picture(frame, 640, 400, drawn->back().data());
				for (std::uint32_t& colour : drawn->back()) {
					colour &= 0xFFFFFFu;
				}
			}
		}
		return result;
	};
	std::vector<std::vector<std::uint32_t>> drawn;
	const std::vector<machine::Frame> film = frames(&drawn);
	ASSERT_GT(std::set<std::uint32_t>(drawn[0].begin(), drawn[0].end()).size(), 256u);
	{
		Session session("torn.apng");
		for (const auto& frame : film) {
			session.recorder.frame(frame);
		}
		session.finish();
		const Decoded apng = decode_apng(session.path);
		ASSERT_EQ(apng.error, "");
		EXPECT_EQ(apng.width, 640);
		EXPECT_EQ(apng.height, 400);
		EXPECT_EQ(apng.colour_type, 2) << "more than 256 colours: true colour";
		ASSERT_EQ(apng.frames.size(), 2u) << "four frames alike are one";
		EXPECT_TRUE(apng.frames[0].pixels == drawn[0]);
		EXPECT_TRUE(apng.frames[1].pixels == drawn[1]);
	}
	{
		Session session("torn.gif");
		for (const auto& frame : film) {
			session.recorder.frame(frame);
		}
		session.finish();
		EXPECT_NE(session.recorder.summary().find("; 1 GIF frames showed more than 256 colours"), std::string::npos)
			<< session.recorder.summary();
		const Decoded gif = decode_gif(session.path);
		ASSERT_EQ(gif.error, "");
		ASSERT_EQ(gif.frames.size(), 2u) << "the torn picture for three slots, then the red";
		expect_most_used_and_nearest(drawn[0], gif.frames[0].pixels);
		EXPECT_TRUE(gif.frames[1].pixels == drawn[1]) << "256 colours again: exact";
	}
	{
		Session session("torn.y4m");
		for (const auto& frame : film) {
			session.recorder.frame(frame);
		}
		session.finish();
		const Y4m y4m = decode_y4m(session.path);
		EXPECT_EQ(y4m.width, 640);
		EXPECT_EQ(y4m.height, 400);
		ASSERT_EQ(y4m.frames.size(), 8u) << "every VGA frame";
		for (std::size_t n = 0; n < 8; ++n) {
			SCOPED_TRACE("frame " + std::to_string(n));
			expect_y4m_frame(y4m.frames[n], drawn[n < 4 ? 0 : 1]);
		}
	}
}

// Pictures of exactly 256 and 257 colours, torn by the beam or across a clip: the formats that
// keep 256 colours at a time keep them exactly up to there, and past it the GIF shows the 256
// the most dots show (the rest as the nearest of them) and the APNG turns to true colour.
TEST(Recording, ExactlyTheColoursA256ColourFormatCanHold)
{
	// Grey levels over every index; in the second half of the clip one entry may change.
	std::vector<std::uint8_t> pixels(320 * 200);
	for (std::size_t i = 0; i < pixels.size(); ++i) {
		pixels[i] = static_cast<std::uint8_t>(i % 320 * 256 / 320);
	}
	std::array<machine::Rgb, 256> greys{};
	for (int e = 0; e < 256; ++e) {
		const auto level = static_cast<std::uint8_t>(e);
		greys[static_cast<std::size_t>(e)] = {level, level, level};
	}
	// Entry 5 is the one column x = 7; written at the start of scanline 100, it shows in the
	// bottom 300 of the 400, and its old colour is the one used least.
	const machine::Ticks line_100 = 100 * machine::TicksPerLine;
	struct Case {
		const char* name;
		machine::Rgb entry_5;   // entry 5's new colour
		bool torn;              // written under the beam, else between the clip's two halves
		int colours;            // in the clip
		int apng_colour_type;
		// In the GIF's second half, dots of one colour (0x00RRGGBB) shown as another.
		std::uint32_t gif_from;
		std::uint32_t gif_to;
	};
	const Case cases[] = {
		{"a torn frame of 256 colours", {6, 6, 6}, true, 256, 3, 0, 0},
		{"a torn frame of 257 colours", {5, 5, 6}, true, 257, 2, 0x050505, 0x050506},
		{"a clip of 256 colours", {6, 6, 6}, false, 256, 3, 0, 0},
		{"a clip of 257 colours", {5, 5, 6}, false, 257, 2, 0, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<machine::Frame> film(16);
		const machine::DacChange change{line_100, false, 5, c.entry_5};
		for (std::size_t n = 0; n < film.size(); ++n) {
			machine::Frame& frame = film[n];
			frame.number = n;
			frame.time = machine::frame_start(n);
			frame.mode = machine::VideoMode::Graphics;
			frame.timing = machine::DacTiming::Beam;
			frame.pixels = pixels.data();
			frame.colours = greys;
			if (n >= 8 && c.torn) {
				frame.changes = std::span<const machine::DacChange>(&change, 1);
			} else if (n >= 8) {
				frame.colours[5] = c.entry_5;
			}
		}
		// The two halves as the beam drew them, at the size of a recording.
		const auto drawn_at = [&](int width, int height) {
			std::vector<std::vector<std::uint32_t>> drawn(2, std::vector<std::uint32_t>(
				static_cast<std::size_t>(width * height)));
			for (std::size_t half = 0; half < 2; ++half) {
				machine::render_picture(film[half * 8], width, height, drawn[half].data());
				for (std::uint32_t& colour : drawn[half]) {
					colour &= 0xFFFFFFu;
				}
			}
			return drawn;
		};
		std::set<std::uint32_t> clip_colours;
		for (const auto& half : drawn_at(640, 400)) {
			clip_colours.insert(half.begin(), half.end());
		}
		ASSERT_EQ(clip_colours.size(), static_cast<std::size_t>(c.colours));
		const auto record = [&](const std::string& name) {
			Session session(name);
			for (const auto& frame : film) {
				session.recorder.frame(frame);
			}
			session.finish();
			return session;
		};
		{
			SCOPED_TRACE("APNG");
			const Session session = record("clip.apng");
			const Decoded apng = decode_apng(session.path);
			ASSERT_EQ(apng.error, "");
			EXPECT_EQ(apng.colour_type, c.apng_colour_type);
			ASSERT_EQ(apng.frames.size(), 2u);
			const auto drawn = drawn_at(apng.width, apng.height);
			EXPECT_TRUE(apng.frames[0].pixels == drawn[0]);
			EXPECT_TRUE(apng.frames[1].pixels == drawn[1]);
		}
		{
			SCOPED_TRACE("GIF");
			Session session = record("clip.gif");
			const bool inexact = session.recorder.summary().find("showed more than 256 colours") != std::string::npos;
			EXPECT_EQ(inexact, c.torn && c.colours > 256) << session.recorder.summary();
			const Decoded gif = decode_gif(session.path);
			ASSERT_EQ(gif.error, "");
			ASSERT_EQ(gif.frames.size(), 2u);
			const auto drawn = drawn_at(gif.width, gif.height);
			EXPECT_TRUE(gif.frames[0].pixels == drawn[0]);
			std::vector<std::uint32_t> want = drawn[1];
			std::replace(want.begin(), want.end(), c.gif_from, c.gif_to);
			EXPECT_TRUE(gif.frames[1].pixels == want);
			expect_most_used_and_nearest(drawn[1], gif.frames[1].pixels);
		}
		{
			SCOPED_TRACE("y4m");
			const Session session = record("clip.y4m");
			const Y4m y4m = decode_y4m(session.path);
			ASSERT_EQ(y4m.frames.size(), 16u);
			const auto drawn = drawn_at(y4m.width, y4m.height);
			expect_y4m_frame(y4m.frames[7], drawn[0]);
			expect_y4m_frame(y4m.frames[8], drawn[1]);
		}
	}
}

TEST(Recorder, TheFormatComesFromTheName)
{
	EXPECT_EQ(record::format_of("a.gif"), record::Format::Gif);
	EXPECT_EQ(record::format_of("dir.x/A.GIF"), record::Format::Gif);
	EXPECT_EQ(record::format_of("a.apng"), record::Format::Apng);
	EXPECT_EQ(record::format_of("a.png"), record::Format::Apng);
	EXPECT_EQ(record::format_of("a.y4m"), record::Format::Y4m);
	EXPECT_EQ(record::format_of("a.mp4"), std::nullopt);
	EXPECT_EQ(record::format_of("gif"), std::nullopt);
	// Streamed: raw video into what is not a regular file, whatever its name.
	const std::string dir = testing_support::scratch_directory();
	ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
	EXPECT_EQ(record::format_of(dir + "/pipe"), record::Format::Y4m);
	EXPECT_EQ(record::format_of(dir), std::nullopt);
}

// A numbered recording whose name another program takes while it records (a second run
// recording into the same folder): that file stays, the recording takes the next number and
// says so.
TEST(Recorder, AFreshNameTakenWhileRecordingGoesToTheNextNumber)
{
	const std::string dir = testing_support::scratch_directory();
	const frontends::FreshNames names = [dir](int n) { return dir + "/show-" + std::to_string(n) + ".gif"; };
	Settings settings;
	settings.path = names(2);
	Recorder recorder(settings, Recorder::Encoding::Background);
	ASSERT_EQ(recorder.open_fresh(names, 2), "");
	Film film;
	film.shoot(recorder);
	{
		std::ofstream(names(2), std::ios::binary) << "theirs";
	}
	film.rotate();
	film.shoot(recorder);
	ASSERT_EQ(recorder.finish(), "");
	EXPECT_EQ(recorder.settings().path, names(3));
	EXPECT_EQ(recorder.summary().rfind("recorded " + names(3) + ": 1 frame, ", 0), 0u) << recorder.summary();
	EXPECT_NE(recorder.summary().find(" (2 VGA frames), "), std::string::npos) << recorder.summary();
	std::ifstream theirs(names(2), std::ios::binary);
	EXPECT_EQ(std::string(std::istreambuf_iterator<char>(theirs), {}), "theirs");
	const Decoded gif = decode_gif(names(3));
	EXPECT_EQ(gif.error, "");
}

// The summary counts the frames the file holds, and names the VGA frames only where they are
// more: three changing frames are three y4m frames, and three GIF frames at 50 a second (one
// VGA frame each is shorter than a GIF frame's 2 hundredths) are fewer.
TEST(Recorder, TheSummaryNamesTheVgaFramesOnlyWhenTheFileHoldsFewer)
{
	const std::string dir = testing_support::scratch_directory();
	for (const char* name : {"three.y4m", "three.apng"}) {
		SCOPED_TRACE(name);
		Settings settings;
		settings.path = dir + "/" + name;
		Recorder recorder(settings);
		ASSERT_EQ(recorder.open(), "");
		Film film;
		for (int i = 0; i < 3; ++i) {
			film.shoot(recorder);
			film.rotate();
		}
		ASSERT_EQ(recorder.finish(), "");
		EXPECT_EQ(recorder.summary().rfind("recorded " + settings.path + ": 3 frames, 0.04 s, ", 0), 0u)
			<< recorder.summary();
		EXPECT_EQ(recorder.summary().find("VGA frames"), std::string::npos) << recorder.summary();
	}
}

} // namespace
} // namespace record_test
