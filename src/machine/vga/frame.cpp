#include "machine/vga/frame.h"

#include <cstring>
#include <vector>

#include "machine/vga/font.h"

namespace machine {

Frame compose_frame(const Vga& vga, std::uint64_t number, Ticks time)
{
	Frame frame;
	frame.number = number;
	frame.time = time;
	frame.mode = vga.mode;
	for (int i = 0; i < 256; ++i) {
		const Rgb& level = vga.dac.entry(i);
		frame.colours[static_cast<std::size_t>(i)] = {
			expand_level(level.red), expand_level(level.green), expand_level(level.blue)};
	}
	frame.pixel_mask = vga.dac.pixel_mask();
	if (vga.mode == VideoMode::Graphics) {
		frame.pixels = vga.graphics();
	} else {
		frame.cells = &vga.text;
		frame.cursor = vga.cursor;
		frame.cursor_shown = (number / 16) % 2 == 0;
		frame.blink_shown = (number / 32) % 2 == 0;
	}
	return frame;
}

namespace {

void render_text(const Frame& frame, std::uint8_t* out)
{
	const int width = frame.width();
	for (int row = 0; row < TextRows; ++row) {
		for (int column = 0; column < TextColumns; ++column) {
			const std::uint16_t cell = (*frame.cells)[static_cast<std::size_t>(row * TextColumns + column)];
			const auto character = static_cast<std::uint8_t>(cell & 0xFF);
			const auto attribute = static_cast<std::uint8_t>(cell >> 8);
			const auto foreground = static_cast<std::uint8_t>(
				TextAttributePalette[attribute & 0x0F] & frame.pixel_mask);
			const auto background = static_cast<std::uint8_t>(
				TextAttributePalette[(attribute >> 4) & 0x07] & frame.pixel_mask);
			const bool hidden = (attribute & 0x80) != 0 && !frame.blink_shown;
			const bool line_graphic = character >= 0xC0 && character <= 0xDF;
			const bool cursor_here = frame.cursor_shown && row == frame.cursor.row
				&& column == frame.cursor.column;
			for (int y = 0; y < CellHeight; ++y) {
				const std::uint8_t bits = hidden ? 0 : vga_font_8x16[character][y];
				const bool cursor_line = cursor_here && y >= frame.cursor.first_line
					&& y <= frame.cursor.last_line;
				std::uint8_t* pixel = out + (row * CellHeight + y) * width + column * CellWidth;
				for (int x = 0; x < 8; ++x) {
					const bool on = cursor_line || ((bits >> (7 - x)) & 1) != 0;
					pixel[x] = on ? foreground : background;
				}
				const bool ninth = cursor_line || (line_graphic && (bits & 1) != 0);
				pixel[8] = ninth ? foreground : background;
			}
		}
	}
}

} // namespace

void render_indices(const Frame& frame, std::uint8_t* out)
{
	if (frame.mode == VideoMode::Text) {
		render_text(frame, out);
		return;
	}
	const int count = GraphicsWidth * GraphicsHeight;
	if (frame.pixel_mask == 0xFF) {
		std::memcpy(out, frame.pixels, static_cast<std::size_t>(count));
		return;
	}
	for (int i = 0; i < count; ++i) {
		out[i] = static_cast<std::uint8_t>(frame.pixels[i] & frame.pixel_mask);
	}
}

void render_rgb(const Frame& frame, Rgb* out)
{
	const auto count = static_cast<std::size_t>(frame.width() * frame.height());
	std::vector<std::uint8_t> indices(count);
	render_indices(frame, indices.data());
	for (std::size_t i = 0; i < count; ++i) {
		out[i] = frame.colours[indices[i]];
	}
}

} // namespace machine
