#pragma once
#include <cstdint>

#include "display/frame_buffer.h"

// Stores the low 8 bits of colour at (x, y) of fb. A point off the 320 x 200 surface is
// skipped.
void put_pixel(std::int16_t x, std::int16_t y, std::int16_t colour, FrameBuffer& fb);

// Stores the low 8 bits of colour in every pixel of fb.
void clear_screen(FrameBuffer& fb, std::int16_t colour);
