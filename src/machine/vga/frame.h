#pragma once
// One displayed frame, as the VGA sends it to the monitor: composed at the start of vertical
// sync from video memory through the DAC as both stand at that moment.

#include <array>
#include <cstdint>

#include "machine/clock.h"
#include "machine/vga/vga.h"

namespace machine {

// Six-bit DAC level to eight bits, round(v * 255 / 63).
constexpr std::uint8_t expand_level(std::uint8_t level)
{
	return static_cast<std::uint8_t>((level * 255 + 31) / 63);
}

struct Frame {
	std::uint64_t number = 0;
	Ticks time = 0;
	VideoMode mode = VideoMode::Text;

	// The DAC at composition, levels expanded to eight bits, and the pixel mask.
	std::array<Rgb, 256> colours{};
	std::uint8_t pixel_mask = 0xFF;

	// Mode 13h: 320 x 200 indices as stored (the mask is not yet applied). Valid only while
	// the front end handles the frame.
	const std::uint8_t* pixels = nullptr;

	// Text mode: the cells, and the cursor where the display shows it.
	const TextCells* cells = nullptr;
	Cursor cursor;
	bool cursor_shown = false; // the cursor blinks: 16 frames on, 16 off
	bool blink_shown = false;  // characters with attribute bit 7: 32 frames on, 32 off

	int width() const { return mode == VideoMode::Text ? TextColumns * CellWidth : GraphicsWidth; }
	int height() const { return mode == VideoMode::Text ? TextRows * CellHeight : GraphicsHeight; }
};

Frame compose_frame(const Vga& vga, std::uint64_t number, Ticks time);

// The frame as width() x height() DAC indices, pixel mask applied; for the text screen, the
// 9 x 16 cells drawn with the VGA font (the ninth column repeats the eighth for the line
// graphics C0h-DFh, and is blank otherwise).
void render_indices(const Frame& frame, std::uint8_t* out);

// The frame as width() x height() colours.
void render_rgb(const Frame& frame, Rgb* out);

} // namespace machine
