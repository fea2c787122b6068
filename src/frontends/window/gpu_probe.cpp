/*
 * Finds out whether OpenGL would draw on a GPU by trying it in a forked child, which reports
 * through its exit status. The constructor either settles the answer as no or forks; has_gpu()
 * then polls until the child ends or the deadline passes, and keeps the result. Once answered_ is
 * set and has_gpu() has returned, no child is left to reap, which is what the destructor goes by.
 */
#include "frontends/window/gpu_probe.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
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
	// Otherwise SDL turns SIGINT and SIGTERM into quit events, which this child does not read.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		return false;
	}
	bool gpu = false;
	if (SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL)) {
		if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
			SDL_RendererInfo info;
			using GetString = const unsigned char* (*)(unsigned int);
			// Looked up only after the renderer exists, since glGetString needs a current OpenGL
			// context.
			auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
			// Comparing six characters accepts the OpenGL ES renderers too, such as opengles2;
			// another backend leaves gpu false.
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

bool can_open(const std::string& path)
{
	const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
	if (fd < 0) {
		return false;
	}
	::close(fd);
	return true;
}

} // namespace

bool gpu_device_present()
{
	// Mesa's hardware drivers draw through a DRM node (card* or renderD*), NVIDIA's through
	// its control device; a node that cannot be opened (no permission) is no use either.
	if (can_open("/dev/nvidiactl")) {
		return true;
	}
	DIR* dri = ::opendir("/dev/dri");
	if (dri == nullptr) {
		return false;
	}
	bool present = false;
	while (const dirent* entry = ::readdir(dri)) {
		const std::string name = entry->d_name;
		// rfind at position 0 is a prefix test: renderD128 is tried, by-path is not.
		if ((name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) && can_open("/dev/dri/" + name)) {
			present = true;
			break;
		}
	}
	::closedir(dri);
	return present;
}

GpuProbe::GpuProbe()
{
	if (!gpu_device_present()) {
		answered_ = true;
		return;
	}
	asked_ = true;
	child_ = ::fork();
	if (child_ < 0) {
		answered_ = true;
		return;
	}
	// _exit leaves without running the exit handlers or flushing the stdio buffers the child
	// inherited from its parent.
	if (child_ == 0) {
		::_exit(probe() ? AnswerGpu : AnswerNoGpu);
	}
}

GpuProbe::~GpuProbe()
{
	if (!answered_ && child_ > 0) {
		int status = 0;
		::kill(child_, SIGKILL);
		::waitpid(child_, &status, 0);
	}
}

bool GpuProbe::has_gpu()
{
	if (answered_) {
		return gpu_;
	}
	answered_ = true;
	// The time runs from this call, not from the fork, so a child started long before has usually
	// finished.
	const auto deadline = std::chrono::steady_clock::now() + AnswerWithin;
	for (;;) {
		int status = 0;
		const pid_t done = ::waitpid(child_, &status, WNOHANG);
		if (done == child_) {
			// A child killed by a signal, as when a driver crashes, fails WIFEXITED and counts as
			// no GPU.
			gpu_ = WIFEXITED(status) && WEXITSTATUS(status) == AnswerGpu;
			return gpu_;
		}
		// The second waitpid blocks until the killed child is reaped, so no zombie stays; gpu_ is
		// still false for later calls.
		if (done < 0 || std::chrono::steady_clock::now() >= deadline) {
			::kill(child_, SIGKILL);
			::waitpid(child_, &status, 0);
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

} // namespace window
