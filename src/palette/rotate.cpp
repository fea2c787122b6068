/*
 * Rotates a palette range in place, carrying one entry around per step.
 */
#include "palette/rotate.h"

#include <cstring>

void rotate_palette(Palette& pal, std::int16_t steps, std::int16_t first, std::int16_t last)
{
	if (first < 0 || first > last || last >= PaletteEntries) {
		return;
	}
	std::uint8_t* const low = pal + first * 3;
	std::uint8_t* const high = pal + last * 3;
	// Entries 10..20 give 30 bytes: ten of eleven, the other held.
	const std::size_t moved = static_cast<std::size_t>(last - first) * 3;
	std::uint8_t held[3];
	if (steps > 0) {
		for (int n = 0; n < steps; ++n) {
			std::memcpy(held, high, 3);
			std::memmove(low + 3, low, moved);
			std::memcpy(low, held, 3);
		}
	} else {
		// Negation happens in int, so -32768 works; zero steps do nothing.
		for (int n = 0; n < -steps; ++n) {
			std::memcpy(held, low, 3);
			std::memmove(low, low + 3, moved);
			std::memcpy(high, held, 3);
		}
	}
}
