#pragma once

// Fills the display's frame buffer with 1,040 lines from the centre (160, 100) to every
// border pixel, clockwise from the top-left corner, each line's colour index creeping up by
// 0.246 per line in a single-precision accumulator that wraps from above 255 back to 1.
void draw_burst();
