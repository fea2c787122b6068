#pragma once
// Whether a window manager runs on the window's X display. Desktop fullscreen is the window
// manager's to do (SDL asks it); on a display without one, nothing would answer, and the
// window covers the screen by itself instead.

#include <SDL.h>

namespace window {

// True on a display that is not X11 (Wayland's compositor always answers) or whose root
// window names a window manager (_NET_SUPPORTING_WM_CHECK).
bool has_window_manager(SDL_Window* window);

} // namespace window
