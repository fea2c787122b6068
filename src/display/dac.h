#pragma once
#include <cstdint>

#include "palette/palette.h"

// Writes one DAC colour register: its index to the write index port, then red, green, blue.
void set_dac_entry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Writes all 256 entries of pal to the DAC, selecting each entry before its three levels.
void upload_palette(const Palette& pal);

// Sets all 256 DAC entries to black.
void black_palette();

// Reads all 256 DAC entries back into pal.
void read_palette(Palette& pal);
