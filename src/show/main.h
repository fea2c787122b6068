#pragma once

namespace show {

// The program: opening screen, the palette show in mode 13h, closing screen. Returns the code
// of the key that dismissed the closing screen.
int main();

} // namespace show
