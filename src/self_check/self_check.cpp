#include "self_check/self_check.h"

#include <bit>
#include <cstdint>

#include "display/dac.h"
#include "display/frame_buffer.h"
#include "display/retrace.h"
#include "display/video_mode.h"
#include "draw/circle.h"
#include "draw/line.h"
#include "draw/pixel.h"
#include "palette/fades.h"
#include "palette/gradient.h"
#include "palette/rotate.h"
#include "platform/pc.h"
#include "self_check/output.h"
#include "show/burst.h"

namespace self_check {

namespace {

bool all_written = true;

void create(const char* name)
{
	all_written = create_output(name) && all_written;
}

void write(const std::uint8_t* bytes, std::uint16_t length)
{
	all_written = write_output(bytes, length) && all_written;
}

void close()
{
	all_written = close_output() && all_written;
}

Palette read_back;

// Appends the 256 DAC entries, read through the DAC's read port.
void record_dac()
{
	read_palette(read_back);
	write(read_back, PaletteBytes);
}

void upload_and_record(const Palette& pal)
{
	upload_palette(pal);
	record_dac();
}

// DOS writes files from the program's own segment, and the frame buffer is in a segment of
// its own: it goes out through this buffer, ten rows at a time.
std::uint8_t rows[ScreenWidth * 10];

void save_frame(const char* name)
{
	const FrameBuffer& fb = adapter_frame_buffer();
	create(name);
	for (int first = 0; first < ScreenBytes; first += static_cast<int>(sizeof rows)) {
		for (int k = 0; k < static_cast<int>(sizeof rows); ++k) {
			rows[k] = fb[first + k];
		}
		write(rows, sizeof rows);
	}
	close();
}

// Palettes to start from: levels 0..63 with every entry different, and bytes of 0..255, of
// which the DAC keeps the low six bits.
void fill_levels(Palette& pal)
{
	for (int e = 0; e < PaletteEntries; ++e) {
		pal[3 * e] = static_cast<std::uint8_t>(e % 64);
		pal[3 * e + 1] = static_cast<std::uint8_t>(e / 64 * 16 + e % 7);
		pal[3 * e + 2] = static_cast<std::uint8_t>(63 - e % 64);
	}
}

void fill_bytes(Palette& pal)
{
	for (int k = 0; k < PaletteBytes; ++k) {
		pal[k] = static_cast<std::uint8_t>(k * 7 + 3);
	}
}

Palette levels;
Palette bytes;
Palette fire;
Palette blue;
Palette bands;
Palette work;

struct GradientTable {
	const GradientKey* keys;
	std::int16_t count;
};

void check_palettes()
{
	create("PALETTE.BIN");

	const GradientKey fire_keys[] = {
		{0, 0, 0, 0}, {63, 0, 0, 64}, {63, 63, 0, 128}, {63, 63, 63, 192}, {0, 0, 0, 255}};
	const GradientKey blue_keys[] = {{0, 0, 0, 0}, {0, 0, 63, 32}, {63, 63, 63, 96}, {0, 0, 0, 255}};
	GradientKey band_keys[11];
	for (int k = 0; k < 11; ++k) {
		const auto level = static_cast<std::uint8_t>(k % 2 == 1 ? 63 : 0);
		band_keys[k] = {level, level, level, static_cast<std::uint8_t>(k < 10 ? 25 * k : 255)};
	}
	// Falling levels (negative steps), a key repeated at one entry, entries that go back
	// (more than 256 entries asked for), a single key and none.
	const GradientKey falling_keys[] = {{63, 40, 20, 0}, {0, 10, 63, 100}, {5, 5, 5, 255}};
	const GradientKey repeated_keys[] = {{10, 20, 30, 50}, {40, 50, 60, 50}, {0, 0, 0, 80}, {63, 63, 63, 81}};
	const GradientKey backwards_keys[] = {{63, 0, 0, 200}, {0, 63, 0, 10}, {0, 0, 63, 250}};
	const GradientKey single_key[] = {{63, 63, 63, 0}};
	const GradientTable tables[] = {
		{fire_keys, 5},
		{blue_keys, 4},
		{band_keys, 11},
		{falling_keys, 3},
		{repeated_keys, 4},
		{backwards_keys, 3},
		{single_key, 1},
		{single_key, 0},
	};
	for (const GradientTable& table : tables) {
		build_gradient(table.keys, table.count, work);
		upload_and_record(work);
	}
	build_gradient(fire_keys, 5, fire);
	build_gradient(blue_keys, 4, blue);
	build_gradient(band_keys, 11, bands);

	fill_levels(levels);
	fill_bytes(bytes);
	upload_and_record(bytes);
	set_dac_entry(0, 64, 127, 255);
	set_dac_entry(255, 1, 2, 3);
	record_dac();

	struct Rotation {
		std::int16_t steps;
		std::int16_t first;
		std::int16_t last;
	};
	const Rotation rotations[] = {
		{1, 0, 254}, {-1, 0, 254}, {5, 10, 20}, {-3, 100, 255}, {1, 7, 7}, {300, 0, 255},
		{0, 0, 255}, {1, -1, 10}, {1, 20, 10}, {-1, 0, 256},
	};
	copy_palette(levels, work);
	for (const Rotation& r : rotations) {
		rotate_palette(work, r.steps, r.first, r.last);
		upload_and_record(work);
	}

	const std::int16_t up_steps[] = {1, 10, 63, 0, -5};
	black_palette();
	record_dac();
	copy_palette(read_back, work);
	for (const std::int16_t steps : up_steps) {
		fade_up_step(work, fire, steps);
		upload_and_record(work);
	}

	const std::int16_t down_steps[] = {0, 1, 2, 64, 127, 128, 129, 255, 256, 300, -1};
	for (const std::int16_t steps : down_steps) {
		copy_palette(levels, work);
		fade_down(work, steps);
		upload_and_record(work);
	}

	cross_fade(fire, blue);
	record_dac();
	cross_fade(blue, bands);
	record_dac();
	cross_fade(levels, fire);
	record_dac();
	black_palette();
	record_dac();
	copy_palette(read_back, work);
	cross_fade(bands, work);
	record_dac();

	close();
}

void check_lines()
{
	FrameBuffer& fb = adapter_frame_buffer();
	clear_screen(fb, 0x11);

	put_pixel(0, 0, 1, fb);
	put_pixel(319, 0, 2, fb);
	put_pixel(0, 199, 3, fb);
	put_pixel(319, 199, 4, fb);
	put_pixel(100, 50, 0x1FF, fb);
	const std::int16_t off_screen[][2] = {{-1, 0}, {320, 5}, {5, 200}, {5, -1}, {-32768, 32767}};
	for (const auto& p : off_screen) {
		put_pixel(p[0], p[1], 5, fb);
	}

	// A fan through every octant, the axes and the diagonals.
	const std::int16_t ends[][2] = {
		{90, 0}, {90, 13}, {90, 45}, {90, 90}, {45, 90}, {13, 90}, {0, 90}, {-13, 90}, {-45, 90},
		{-90, 90}, {-90, 45}, {-90, 13}, {-90, 0}, {-90, -13}, {-90, -45}, {-90, -90}, {-45, -90},
		{-13, -90}, {0, -90}, {13, -90}, {45, -90}, {90, -90}, {90, -45}, {90, -13}, {37, 61},
	};
	std::int16_t colour = 20;
	for (const auto& e : ends) {
		const auto x = static_cast<std::int16_t>(160 + e[0]);
		const auto y = static_cast<std::int16_t>(100 + e[1] * 10 / 9);
		draw_line(160, 100, x, y, colour, fb);
		colour = static_cast<std::int16_t>(colour + 7);
	}

	// Clipped lines: far ends, through the surface, beside it, one point, a colour above 255.
	const std::int16_t lines[][5] = {
		{-500, -300, 800, 500, 200},
		{-32768, -32768, 32767, 32767, 201},
		{32767, -32768, -32768, 32767, 202},
		{0, 199, 319, 0, 203},
		{-10, 150, 330, 150, 204},
		{250, -50, 250, 250, 205},
		{400, 50, 500, 60, 206},
		{-1, -1, -100, 120, 207},
		{10, 10, 10, 10, 208},
		{319, 199, -319, -199, 300},
		{-3, 7, 17, -13, 209},
	};
	for (const auto& l : lines) {
		draw_line(l[0], l[1], l[2], l[3], l[4], fb);
	}
	save_frame("LINES.BIN");
}

void check_circles()
{
	clear_screen(adapter_frame_buffer(), 0);
	for (std::int16_t r = 1; r <= 64; ++r) {
		draw_circle(160, 100, r, r);
	}
	// Radius 0 and below draw radius 1; off the surface, in part or in whole; the colour's
	// low 8 bits.
	draw_circle(20, 20, 0, 100);
	draw_circle(40, 20, -7, 101);
	draw_circle(160, 100, 150, 102);
	draw_circle(0, 0, 90, 103);
	draw_circle(-50, 100, 80, 104);
	draw_circle(160, 1100, 1000, 105);
	draw_circle(600, 600, 20, 106);
	draw_circle(300, 180, 33, 0x1234);
	save_frame("CIRCLES.BIN");
}

void check_burst()
{
	clear_screen(adapter_frame_buffer(), 0);
	draw_burst();
	save_frame("BURST.BIN");
}

// Halves either way, the floats next to them, the ends of the 16-bit range and beyond,
// infinities, NaN, zeros and a subnormal.
constexpr std::uint32_t rounding_inputs[] = {
	0x00000000, 0x80000000, 0x00000001, 0x3EFFFFFF, 0x3F000000, 0x3F000001, 0xBEFFFFFF,
	0xBF000000, 0x3FC00000, 0xBFC00000, 0x40200000, 0xC0200000, 0x3F7FFFFF, 0x46FFFE00,
	0x46FFFF00, 0x47000000, 0xC7000000, 0xC7000080, 0xC7000100, 0x501502F9, 0xD01502F9,
	0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00000, 0x4B7FFFFF, 0x42F6E979, 0xC2F6E979,
};

void check_rounding()
{
	create("ROUND.BIN");
	for (const std::uint32_t bits : rounding_inputs) {
		const auto value = static_cast<std::uint16_t>(round_nearest(std::bit_cast<float>(bits)));
		const std::uint8_t little_endian[2] = {static_cast<std::uint8_t>(value),
			static_cast<std::uint8_t>(value >> 8)};
		write(little_endian, 2);
	}
	close();
}

void say(const char* text)
{
	std::uint16_t length = 0;
	while (text[length] != '\0') {
		++length;
	}
	pc::dos_write(text, length);
}

} // namespace

int main()
{
	set_video_mode(GraphicsMode);
	wait_retrace();
	check_palettes();
	check_lines();
	check_circles();
	check_burst();
	check_rounding();
	set_video_mode(TextMode);
	say(all_written ? "self-check: five files written\n" : "self-check: a file could not be written\n");
	return all_written ? 0 : 1;
}

} // namespace self_check
