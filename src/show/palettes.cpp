/*
 * Defines the show's shared palettes; static storage starts them out zeroed.
 */
#include "show/palettes.h"

Palette fire_palette;
Palette blue_palette;
Palette band_palette;
Palette work_palette;
