#pragma once
// The VGA's state: the DAC, video memory, the mode the BIOS set and the text cursor.
// Video memory: 64 KiB at A000h (mode 13h shows its first 64,000 bytes) and the 80 x 25
// character/attribute cells at B800h. Not emulated: planar modes, CRTC and sequencer ports,
// pages other than the first, the attribute controller's ports (text uses its BIOS default
// palette).

#include <array>
#include <cstdint>

#include "machine/vga/dac.h"

namespace machine {

enum class VideoMode : std::uint8_t { Text = 0x03, Graphics = 0x13 };

constexpr int TextColumns = 80;
constexpr int TextRows = 25;
constexpr int CellWidth = 9;
constexpr int CellHeight = 16;
constexpr int GraphicsWidth = 320;
constexpr int GraphicsHeight = 200;
constexpr std::size_t GraphicsWindowBytes = 65536;

// A text cell: character in the low byte, attribute in the high byte.
using TextCells = std::array<std::uint16_t, TextColumns * TextRows>;

struct Cursor {
	int row = 0;
	int column = 0;
	int first_line = 13; // scan lines of the cell the cursor covers
	int last_line = 14;

	friend bool operator==(const Cursor&, const Cursor&) = default;
};

// The attribute controller's palette after a text mode set: text colour -> DAC entry.
constexpr std::array<std::uint8_t, 16> TextAttributePalette = {
	0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

class Vga {
public:
	Vga() : graphics_(own_graphics_.data()) {}
	Vga(const Vga&) = delete;
	Vga& operator=(const Vga&) = delete;

	Dac dac;
	VideoMode mode = VideoMode::Text;
	TextCells text{};
	Cursor cursor;

	std::uint8_t* graphics() { return graphics_; }
	const std::uint8_t* graphics() const { return graphics_; }

	// Moves graphics memory to window (GraphicsWindowBytes long), or back to the VGA's own
	// storage for nullptr, keeping its contents: the program addresses it at a fixed place.
	void map_graphics(std::uint8_t* window);

private:
	std::array<std::uint8_t, GraphicsWindowBytes> own_graphics_{};
	std::uint8_t* graphics_;
};

} // namespace machine
