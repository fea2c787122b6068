#pragma once
#include <cstdint>

#include "display/frame_buffer.h"

// Draws from (x1, y1) to (x2, y2), both ends included, in the low 8 bits of colour. The error
// term starts at 0, so the k-th pixel lies floor(k * minor / major) places along the minor
// axis. Pixels of the line that fall off the surface are skipped; the others are exactly those
// of the unclipped line.
void draw_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
	std::int16_t colour, FrameBuffer& fb);
