#pragma once
// The video BIOS (INT 10h): mode set (AH=00h) for modes 03h and 13h, and the teletype output
// that DOS writes the console with.
// Not emulated: the other INT 10h functions, other modes, text output in graphics mode.

#include <cstdint>

#include "machine/vga/vga.h"

namespace machine {

// The default DAC colours a VGA BIOS loads: the 64 EGA colours for text mode, and for mode
// 13h the 16 CGA colours, 16 greys and 216 hues in entries 0..247. The remaining entries are
// black.
Rgb default_text_colour(int index);
Rgb default_graphics_colour(int index);

// True for AH=00h with mode 03h or 13h (bit 7 of AL aside).
bool mode_supported(std::uint16_t ax);

// AH=00h: sets mode AL (bit 7 set keeps video memory). Returns false, changing nothing, for
// a function or mode that is not emulated.
bool set_mode(Vga& vga, std::uint16_t ax);

// Writes one character at the cursor as the BIOS teletype does: CR, LF, BS and BEL act,
// everything else is stored and the cursor moves on, wrapping at column 80 and scrolling the
// screen up at row 25. Writes nothing in graphics mode.
void teletype(Vga& vga, std::uint8_t character);

} // namespace machine
