#pragma once
#include <cstdint>

#include "palette/palette.h"

// Fills out with the linear gradient through count keys of table, in 7.9 fixed point. The
// entries are written from entry 0 on, one per step between consecutive keys; the colour of
// the last key is never written and everything after the last written entry is black.
// A table whose entries do not ascend may ask for more than 256 entries: writing stops at
// the end of the palette and the rest of the table is ignored.
void build_gradient(const GradientKey* table, std::int16_t count, Palette& out);
