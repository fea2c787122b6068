#pragma once
// The window's icon, which the taskbar and the window switcher show: the menu entry's
// artwork (the show's fan of lines in its fire colours), drawn by tools/make_icon.py.

#include <array>
#include <cstdint>

struct SDL_Window;

namespace window {

inline constexpr int window_icon_side = 64;

// Row by row from the top left, each pixel 0xRRGGBBAA (not premultiplied).
extern const std::array<std::uint32_t, window_icon_side * window_icon_side> window_icon_pixels;

// Gives the window that icon; where SDL cannot, the window keeps the display's default.
void set_window_icon(SDL_Window* window);

} // namespace window
