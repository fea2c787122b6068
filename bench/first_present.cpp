// Preloaded into the window by bench/window_first_frame.sh: at the first picture handed to
// the display (SDL_UpdateWindowSurface, SDL_UpdateWindowSurfaceRects or SDL_RenderPresent)
// it writes the microseconds since FIRST_PRESENT_T0 (CLOCK_MONOTONIC, in ns, taken by the
// launcher just before it started the process) to the file named by FIRST_PRESENT_OUT, then
// lets the call go on.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool noted = false;

void note_first_present()
{
	if (noted) {
		return;
	}
	noted = true;
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	const char* t0 = std::getenv("FIRST_PRESENT_T0");
	const char* out = std::getenv("FIRST_PRESENT_OUT");
	if (t0 == nullptr || out == nullptr) {
		return;
	}
	const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec - std::atoll(t0);
	if (std::FILE* f = std::fopen(out, "w"); f != nullptr) {
		std::fprintf(f, "%lld\n", ns / 1000);
		std::fclose(f);
	}
}

template <typename F>
F next(const char* name)
{
	return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Rect;

extern "C" {

int SDL_UpdateWindowSurface(SDL_Window* window)
{
	note_first_present();
	return next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface")(window);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count)
{
	note_first_present();
	return next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects")(window, rects, count);
}

void SDL_RenderPresent(SDL_Renderer* renderer)
{
	note_first_present();
	next<void (*)(SDL_Renderer*)>("SDL_RenderPresent")(renderer);
}

} // extern "C"
