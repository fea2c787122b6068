#pragma once
#include <cstdint>
namespace machine {
// The VGA's text-mode character generator: 256 glyphs of 16 rows in code page 437 order;
// bit 7 of a row byte is the leftmost pixel.
extern const std::uint8_t vga_font_8x16[256][16];
}
