#pragma once

namespace self_check {

// Runs the system's routines with fixed inputs in mode 13h and writes what the DAC and the
// frame buffer then hold to files (PALETTE.BIN, LINES.BIN, CIRCLES.BIN, BURST.BIN, ROUND.BIN),
// back in text mode says so on the console, and returns 0; 1 when a file could not be
// written. The same files from two PCs mean the same results, byte for byte.
int main();

} // namespace self_check
