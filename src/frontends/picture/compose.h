#pragma once
// A frame's indices to 32-bit pixels through a table of 256 colours: one lookup a pixel, the
// work every frame of palette animation costs a front end.

#include <cstddef>
#include <cstdint>

namespace frontends {

// out[i] = table[indices[i]] for count pixels.
void compose_pixels(const std::uint8_t* indices, std::size_t count, const std::uint32_t* table, std::uint32_t* out);

} // namespace frontends
