#pragma once
// The palettes the show animates. They live for the whole run; the three gradients are built
// once at the start, and the work palette starts black.

#include "palette/palette.h"

extern Palette fire_palette;
extern Palette blue_palette;
extern Palette band_palette;
extern Palette work_palette;
