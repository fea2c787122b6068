#pragma once
// The in-memory palette: 256 entries of red, green, blue DAC levels (0..63), entry i at bytes
// 3i, 3i + 1, 3i + 2.

#include <cstdint>

constexpr int PaletteEntries = 256;
constexpr int PaletteBytes = PaletteEntries * 3;

using Palette = std::uint8_t[PaletteBytes];

// One key point of a gradient table: a colour and the entry it stands at.
struct GradientKey {
	std::uint8_t red;
	std::uint8_t green;
	std::uint8_t blue;
	std::uint8_t entry;
};
static_assert(sizeof(GradientKey) == 4);
