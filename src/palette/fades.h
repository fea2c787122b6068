#pragma once
#include <cstdint>

#include "palette/palette.h"

// Raises every component of pal that is below target's by one, steps times; components above
// their target are never lowered. Nothing happens for steps <= 0.
void fade_up_step(Palette& pal, const Palette& target, std::int16_t steps);

// Fades pal towards black in 6.10 fixed point: after n repetitions (the low 8 bits of steps) a
// component v is floor(v * (128 - n) / 128), and 0 from 128 repetitions on.
void fade_down(Palette& pal, std::int16_t steps);

// Shows the 128 steps from from to to on the display, one full DAC upload per step; the last
// upload is to exactly. Neither palette is changed.
void cross_fade(const Palette& from, const Palette& to);

// Copies all 768 bytes of src into dst.
void copy_palette(const Palette& src, Palette& dst);
