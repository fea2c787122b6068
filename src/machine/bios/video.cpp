#include "machine/bios/video.h"

#include <algorithm>
#include <cstring>

namespace machine {

namespace {

constexpr std::uint16_t BlankCell = 0x0720; // space, light grey on black

// One 24-hue ring of the 256-colour set: from blue through magenta, red, yellow, green and
// cyan back to blue, every level moving between low and high in four steps (quarters rounded
// as the BIOS tables have them).
Rgb hue(int h, int low, int high)
{
	int up[5];
	for (int k = 0; k <= 4; ++k) {
		up[k] = low + ((high - low) * k + 1) / 4;
	}
	// On each side of the ring one component rises or falls while the others hold.
	const int side = h / 4;
	const int s = h % 4;
	int r = low;
	int g = low;
	int b = low;
	switch (side) {
	case 0: r = up[s]; b = high; break;            // blue -> magenta
	case 1: r = high; b = up[4 - s]; break;        // magenta -> red
	case 2: r = high; g = up[s]; break;            // red -> yellow
	case 3: r = up[4 - s]; g = high; break;        // yellow -> green
	case 4: g = high; b = up[s]; break;            // green -> cyan
	default: g = up[4 - s]; b = high; break;       // cyan -> blue
	}
	return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

} // namespace

Rgb default_text_colour(int index)
{
	if (index >= 64) {
		return {};
	}
	// EGA colour bits: 0 blue, 1 green, 2 red at 2/3; 3 blue, 4 green, 5 red at 1/3.
	const auto level = [index](int primary, int secondary) {
		return static_cast<std::uint8_t>(42 * ((index >> primary) & 1) + 21 * ((index >> secondary) & 1));
	};
	return {level(2, 5), level(1, 4), level(0, 3)};
}

Rgb default_graphics_colour(int index)
{
	if (index < 16) {
		// The CGA colours, with brown's green halved.
		Rgb colour = default_text_colour((index & 7) | ((index & 8) ? 0x38 : 0));
		if (index == 6) {
			colour = {42, 21, 0};
		}
		return colour;
	}
	if (index < 32) {
		static constexpr std::uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
		const std::uint8_t g = greys[index - 16];
		return {g, g, g};
	}
	if (index < 248) {
		// Three intensities, each at three saturations.
		static constexpr int rings[9][2] = {
			{0, 63}, {31, 63}, {45, 63}, {0, 28}, {14, 28}, {20, 28}, {0, 16}, {8, 16}, {11, 16}};
		const int ring = (index - 32) / 24;
		return hue((index - 32) % 24, rings[ring][0], rings[ring][1]);
	}
	return {};
}

bool mode_supported(std::uint16_t ax)
{
	const int function = ax >> 8;
	const int mode = ax & 0x7F;
	return function == 0x00 && (mode == 0x03 || mode == 0x13);
}

bool set_mode(Vga& vga, std::uint16_t ax)
{
	if (!mode_supported(ax)) {
		return false;
	}
	const int mode = ax & 0x7F;
	const bool keep_memory = (ax & 0x80) != 0;
	vga.mode = mode == 0x03 ? VideoMode::Text : VideoMode::Graphics;
	if (!keep_memory) {
		if (vga.mode == VideoMode::Text) {
			vga.text.fill(BlankCell);
		} else {
			std::memset(vga.graphics(), 0, GraphicsWindowBytes);
		}
	}
	vga.dac.reset_access();
	for (int i = 0; i < 256; ++i) {
		vga.dac.set_entry(i, vga.mode == VideoMode::Text ? default_text_colour(i) : default_graphics_colour(i));
	}
	vga.cursor = Cursor{};
	return true;
}

void teletype(Vga& vga, std::uint8_t character)
{
	if (vga.mode != VideoMode::Text) {
		return;
	}
	Cursor& cursor = vga.cursor;
	switch (character) {
	case '\r':
		cursor.column = 0;
		return;
	case '\n':
		++cursor.row;
		break;
	case '\b':
		cursor.column = std::max(0, cursor.column - 1);
		return;
	case 0x07:
		return;
	default: {
		auto& cell = vga.text[static_cast<std::size_t>(cursor.row * TextColumns + cursor.column)];
		cell = static_cast<std::uint16_t>((cell & 0xFF00) | character);
		if (++cursor.column == TextColumns) {
			cursor.column = 0;
			++cursor.row;
		}
		break;
	}
	}
	if (cursor.row == TextRows) {
		std::copy(vga.text.begin() + TextColumns, vga.text.end(), vga.text.begin());
		std::fill(vga.text.end() - TextColumns, vga.text.end(), BlankCell);
		cursor.row = TextRows - 1;
	}
}

} // namespace machine
