/*
 * Asks SDL for the native X handles, then reads one property of the root window; a display that
 * cannot be confirmed as X11 counts as having a window manager.
 */
#include "frontends/window/window_manager.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace window {

bool has_window_manager(SDL_Window* window)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
		return true;
	}
	::Display* display = info.info.x11.display;
	// With True for only-if-exists, an atom that no client has interned comes back as 0, so the
	// property cannot be set.
	const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
	if (check == 0) {
		return false;
	}
	Atom type = 0;
	int format = 0;
	unsigned long count = 0;
	unsigned long after = 0;
	unsigned char* data = nullptr;
	const int got = XGetWindowProperty(display, XDefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
		&format, &count, &after, &data);
	const bool found = got == Success && data != nullptr && count == 1;
	if (data != nullptr) {
		XFree(data);
	}
	return found;
}

} // namespace window
