#pragma once
#include <cstdint>

#include "palette/palette.h"

// Rotates entries first..last (both included) of pal by one place per step: upwards for
// positive steps (entry e goes to e + 1, last wraps to first), downwards for negative ones.
// A range that is not 0 <= first <= last <= 255 leaves the palette unchanged.
void rotate_palette(Palette& pal, std::int16_t steps, std::int16_t first, std::int16_t last);
