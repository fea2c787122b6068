#pragma once
// Pictures of colours as indices through a table of at most 256 of them: exactly when the
// picture shows no more, else through the nearest of a chosen 256.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/vga/dac.h"

namespace frontends {

// The distinct colours of count pixels (0x??RRGGBB, the top byte ignored), in the order they
// first appear, and each pixel's number among them; false when there are more than 256.
bool index_colours(const std::uint32_t* pixels, std::size_t count, std::uint8_t* indices,
	std::vector<machine::Rgb>& palette);

// The 256 colours the most pixels show, and every pixel as the nearest of them (by the sum of
// the squared differences of red, green and blue): for a picture of more than 256 colours.
void nearest_colours(const std::uint32_t* pixels, std::size_t count, std::uint8_t* indices,
	std::vector<machine::Rgb>& palette);

} // namespace frontends
