#pragma once
#include <cstdint>

// The nearest integer to x, halves away from zero. Values beyond the 16-bit range give the
// nearest end of it, and NaN gives 0.
std::int16_t round_nearest(float x);

// Draws a circle outline on the display's frame buffer in the low 8 bits of colour, stepping
// the angle by 1 / radius from 0 to just below 1.6 radians and mirroring each sample into the
// four quadrants. A radius <= 0 draws radius 1. Points off the surface are skipped.
void draw_circle(std::int16_t xc, std::int16_t yc, std::int16_t radius, std::int16_t colour);
