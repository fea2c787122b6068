#include "frontends/window/window_icon.h"

#include <SDL.h>

namespace window {

void set_window_icon(SDL_Window* window)
{
	// SDL copies the pixels into the window's property (_NET_WM_ICON on X11); the surface
	// only lends them.
	SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(window_icon_pixels.data()),
		window_icon_side, window_icon_side, 32, window_icon_side * 4, SDL_PIXELFORMAT_RGBA8888);
	if (icon == nullptr) {
		return;
	}
	SDL_SetWindowIcon(window, icon);
	SDL_FreeSurface(icon);
}

} // namespace window
