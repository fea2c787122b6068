/*
 * Forks a child that runs probe() and turns its answer into an exit status, while opengl_has_gpu()
 * polls for that status until a deadline. The process boundary contains what the driver does: a
 * crash, a hang or a failed SDL call in the child reaches the caller as false. The child leaves
 * straight after its answer and does not return into the caller's code.
 */
#include "frontends/window/gpu_probe.h"

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace window {

namespace {

constexpr int AnswerGpu = 0;
constexpr int AnswerNoGpu = 1;
constexpr auto AnswerWithin = std::chrono::seconds(5);

bool is_software_rasteriser(const char* name)
{
	return std::strstr(name, "llvmpipe") != nullptr || std::strstr(name, "softpipe") != nullptr
		|| std::strstr(name, "Software Rasterizer") != nullptr;
}

// In the child: whether an accelerated renderer of a hidden OpenGL window runs on a GPU.
bool probe()
{
	// Without this hint SDL would catch SIGINT and SIGTERM in the child and turn them into quit
	// events that nothing here reads.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		return false;
	}
	bool gpu = false;
	if (SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL)) {
		if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
			SDL_RendererInfo info;
			using GetString = const unsigned char* (*)(unsigned int);
			auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
			if (SDL_GetRendererInfo(renderer, &info) == 0 && std::strncmp(info.name, "opengl", 6) == 0
				&& get_string != nullptr) {
				const auto* name = reinterpret_cast<const char*>(get_string(0x1F01)); // GL_RENDERER
				gpu = name != nullptr && !is_software_rasteriser(name);
			}
			SDL_DestroyRenderer(renderer);
		}
		SDL_DestroyWindow(window);
	}
	SDL_Quit();
	return gpu;
}

} // namespace

bool opengl_has_gpu()
{
	const pid_t child = ::fork();
	if (child < 0) {
		return false;
	}
	// _exit skips the exit handlers and stdio buffers copied from the parent, which exit would run
	// and flush a second time.
	if (child == 0) {
		::_exit(probe() ? AnswerGpu : AnswerNoGpu);
	}
	const auto deadline = std::chrono::steady_clock::now() + AnswerWithin;
	for (;;) {
		int status = 0;
		const pid_t done = ::waitpid(child, &status, WNOHANG);
		if (done == child) {
			return WIFEXITED(status) && WEXITSTATUS(status) == AnswerGpu;
		}
		// The second wait blocks until the killed child is reaped, so that no zombie stays behind.
		if (done < 0 || std::chrono::steady_clock::now() >= deadline) {
			::kill(child, SIGKILL);
			::waitpid(child, &status, 0);
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
}

} // namespace window
