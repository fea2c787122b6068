#pragma once
#include "palette/palette.h"

// Rotates work and target over 0..254 and fades work up towards target by one level, once
// per displayed frame, until a key code is waiting; that code is left waiting. Returns at
// once, changing nothing, if one is waiting already.
void fade_in_cycling(Palette& work, Palette& target);

// The graphics show: draws the burst on the black screen, then animates it through the DAC
// alone, phase by phase, until the picture has faded to black and a key has been read.
void palette_show();
