// The least a window can do to show a moving picture: copy a finished frame into an SDL
// window's surface 70 times a second and hand it to the display, as palette-show's window
// does without a GPU (no OpenGL, the window's own surface). Two frames alternate so that every
// frame is new. Runs until killed.
//
//   window_floor WIDTH HEIGHT

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
	if (argc != 3) {
		std::fprintf(stderr, "usage: window_floor WIDTH HEIGHT\n");
		return 2;
	}
	const int w = std::atoi(argv[1]);
	const int h = std::atoi(argv[2]);
	SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
	if (w <= 0 || h <= 0 || SDL_Init(SDL_INIT_VIDEO) != 0) {
		std::fprintf(stderr, "window_floor: %s\n", SDL_GetError());
		return 1;
	}
	SDL_Window* window = SDL_CreateWindow("window_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
	if (window == nullptr) {
		std::fprintf(stderr, "window_floor: %s\n", SDL_GetError());
		return 1;
	}
	std::vector<std::uint32_t> frames[2];
	for (int f = 0; f < 2; ++f) {
		frames[f].resize(static_cast<std::size_t>(w * h));
		for (std::size_t i = 0; i < frames[f].size(); ++i) {
			frames[f][i] = 0xFF000000u | static_cast<std::uint32_t>((i / 3 + static_cast<std::size_t>(f) * 77) * 0x010307u);
		}
	}
	using Clock = std::chrono::steady_clock;
	const auto period = std::chrono::nanoseconds(1'000'000'000LL * 1'000 / 70'086);
	auto next = Clock::now();
	for (std::uint64_t n = 0;; ++n) {
		SDL_Event event;
		while (SDL_PollEvent(&event) != 0) {
			if (event.type == SDL_QUIT) {
				SDL_Quit();
				return 0;
			}
		}
		SDL_Surface* surface = SDL_GetWindowSurface(window);
		if (surface != nullptr && surface->w >= w && surface->h >= h) {
			const auto& frame = frames[n & 1];
			for (int y = 0; y < h; ++y) {
				std::memcpy(static_cast<unsigned char*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch,
					frame.data() + static_cast<std::ptrdiff_t>(y) * w, static_cast<std::size_t>(w) * 4);
			}
			const SDL_Rect all{0, 0, w, h};
			SDL_UpdateWindowSurfaceRects(window, &all, 1);
		}
		next += period;
		std::this_thread::sleep_until(next);
	}
}
