#include "frontends/window/window.h"

#include <SDL.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontends/common/pacer.h"
#include "frontends/window/keymap.h"
#include "frontends/window/placement.h"
#include "frontends/window/scaler.h"
#include "frontends/window/screenshot.h"

namespace window {

namespace {

volatile std::sig_atomic_t signal_seen = 0;

void note_signal(int signal)
{
	signal_seen = signal;
}

constexpr int StatusInterrupted = 130;
constexpr int StatusTerminated = 143;
constexpr int StatusHungUp = 129;
constexpr int FastForward = 4;

// The default window: a 4:3 screen of 960 x 720, or three times 320 x 200 with square pixels.
constexpr int DefaultWidth = 960;
constexpr int DefaultHeight = 720;
constexpr int DefaultSquareHeight = 600;

// SDL's OpenGL renderer on a software rasteriser costs far more than SDL's own software
// renderer; a GPU is worth using, an emulated one is not.
bool renders_in_software_gl(SDL_Renderer* renderer)
{
	SDL_RendererInfo info;
	if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
		return false;
	}
	using GetString = const unsigned char* (*)(unsigned int);
	auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
	if (get_string == nullptr) {
		return false;
	}
	const auto* name = reinterpret_cast<const char*>(get_string(0x1F01)); // GL_RENDERER
	return name != nullptr
		&& (std::strstr(name, "llvmpipe") != nullptr || std::strstr(name, "softpipe") != nullptr
			|| std::strstr(name, "Software Rasterizer") != nullptr);
}

class WindowFrontEnd : public machine::FrontEnd {
public:
	explicit WindowFrontEnd(const Options& options) : options_(options), pacer_(time_) {}

	~WindowFrontEnd() override
	{
		destroy_textures();
		if (renderer_ != nullptr) {
			SDL_DestroyRenderer(renderer_);
		}
		if (window_ != nullptr) {
			SDL_DestroyWindow(window_);
		}
		SDL_Quit();
	}

	std::string open()
	{
		if (!display_available()) {
			return "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
		}
		SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
		SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
		if (SDL_Init(SDL_INIT_VIDEO) != 0) {
			return std::string("cannot open a window: ") + SDL_GetError();
		}
		if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr
			&& (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
			return std::string("cannot open a window: no display (SDL video driver '") + driver + "')";
		}
		const Rect size = initial_size();
		const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI
			| (options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
		window_ = SDL_CreateWindow("palette-show", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
			flags | SDL_WINDOW_OPENGL);
		if (window_ == nullptr) {
			return std::string("cannot open a window: ") + SDL_GetError();
		}
		renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
		if (renderer_ == nullptr || renders_in_software_gl(renderer_)) {
			// Start again without OpenGL and draw into the window's own surface, scaled here.
			if (renderer_ != nullptr) {
				SDL_DestroyRenderer(renderer_);
				renderer_ = nullptr;
			}
			SDL_DestroyWindow(window_);
			SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
			window_ = SDL_CreateWindow("palette-show", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
				size.h, flags);
			if (window_ == nullptr) {
				return std::string("cannot open a window: ") + SDL_GetError();
			}
			if (!surface_is_xrgb()) {
				renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
				if (renderer_ == nullptr) {
					return std::string("cannot draw in a window: ") + SDL_GetError();
				}
			}
		}
		SDL_SetWindowMinimumSize(window_, 160, 120);
		SDL_StartTextInput();
		print_console_ = ::isatty(STDOUT_FILENO) == 0;
		return {};
	}

	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		const bool on_time = pacer_.wait_until(frame.time);
		handle_events(machine);
		while (paused_ && !stopping(machine)) {
			SDL_Event event;
			if (SDL_WaitEventTimeout(&event, 100) != 0) {
				handle_event(machine, event);
			}
			if (dirty_) {
				present();
			}
			pacer_.restart();
		}
		if (stopping(machine)) {
			return;
		}
		keep(frame);
		// A frame more than a frame late is skipped, unless nothing has been shown for long.
		if (on_time || frame.time - last_shown_time_ > machine::TicksPerSecond / 10) {
			if (dirty_) {
				present();
			}
			last_shown_time_ = frame.time;
		}
	}

	void console(machine::Machine&, std::string_view bytes) override
	{
		// The window shows the text screen; standard output gets the bytes when it goes elsewhere.
		if (print_console_) {
			std::fwrite(bytes.data(), 1, bytes.size(), stdout);
			std::fflush(stdout);
		}
	}

	bool key_can_come(machine::Machine&, bool) override { return true; }

private:
	Rect initial_size() const
	{
		if (options_.scale > 0) {
			const Rect monitor = monitor_size(720, 400, options_.square_pixels);
			return {0, 0, monitor.w * options_.scale, monitor.h * options_.scale};
		}
		return {0, 0, DefaultWidth, options_.square_pixels ? DefaultSquareHeight : DefaultHeight};
	}

	// Whether the window's surface takes 32-bit 0xXXRRGGBB pixels, which the scaler writes.
	bool surface_is_xrgb() const
	{
		SDL_Surface* surface = SDL_GetWindowSurface(window_);
		return surface != nullptr && surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000
			&& surface->format->Gmask == 0x00FF00 && surface->format->Bmask == 0x0000FF;
	}

	bool stopping(machine::Machine& machine)
	{
		if (signal_seen != 0) {
			const int signal = signal_seen;
			machine.stop(signal == SIGTERM ? StatusTerminated : signal == SIGHUP ? StatusHungUp : StatusInterrupted, "");
			return true;
		}
		if (closed_) {
			machine.stop(StatusInterrupted, "");
			return true;
		}
		return false;
	}

	void handle_events(machine::Machine& machine)
	{
		SDL_Event event;
		while (SDL_PollEvent(&event) != 0) {
			handle_event(machine, event);
		}
		stopping(machine);
	}

	void handle_event(machine::Machine& machine, const SDL_Event& event)
	{
		switch (event.type) {
		case SDL_QUIT:
			closed_ = true;
			break;
		case SDL_WINDOWEVENT:
			if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
				closed_ = true;
			}
			dirty_ = true;
			break;
		case SDL_KEYDOWN:
			key_down(machine, event.key.keysym);
			break;
		case SDL_TEXTINPUT:
			text_input(machine, event.text.text);
			break;
		default:
			break;
		}
	}

	void key_down(machine::Machine& machine, const SDL_Keysym& key)
	{
		const auto modifiers = static_cast<std::uint16_t>(key.mod);
		pending_scan_ = 0;
		if (paused_) {
			// The BIOS ends a pause at the next key and keeps it for itself.
			if (!is_modifier(key.scancode)) {
				paused_ = false;
				suppress_text_ = true;
			}
			return;
		}
		suppress_text_ = false;
		// Keys of the host, never the program's.
		if (key.scancode == SDL_SCANCODE_RETURN && (modifiers & KMOD_ALT) != 0) {
			const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
			SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
			dirty_ = true;
			return;
		}
		if (key.scancode == SDL_SCANCODE_PRINTSCREEN) {
			save_screenshot();
			return;
		}
		if (key.scancode == SDL_SCANCODE_PAUSE && (modifiers & KMOD_CTRL) == 0) {
			paused_ = true;
			return;
		}
		// Scroll Lock only lights a lamp on a PC; here it runs the PC four times as fast.
		if (key.scancode == SDL_SCANCODE_SCROLLLOCK) {
			pacer_.set_speed(pacer_.speed() == 1 ? FastForward : 1);
			SDL_SetWindowTitle(window_, pacer_.speed() == 1 ? "palette-show" : "palette-show (fast forward)");
			return;
		}
		if (gives_text(key.scancode, modifiers)) {
			pending_scan_ = pc_scan_code(key.scancode);
			return;
		}
		if (const auto press = key_press(key.scancode, key.sym, modifiers)) {
			machine.type_key(*press, machine.now());
		}
	}

	void text_input(machine::Machine& machine, const char* utf8)
	{
		if (suppress_text_ || pending_scan_ == 0) {
			return;
		}
		for (const std::uint32_t code_point : decode_utf8(utf8)) {
			if (const auto character = cp437_character(code_point)) {
				machine.type_key(machine::KeyPress{static_cast<std::uint16_t>(pending_scan_ << 8 | *character)},
					machine.now());
			}
		}
		pending_scan_ = 0;
	}

	static bool is_modifier(SDL_Scancode scancode)
	{
		return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) || scancode == SDL_SCANCODE_CAPSLOCK
			|| scancode == SDL_SCANCODE_NUMLOCKCLEAR || scancode == SDL_SCANCODE_SCROLLLOCK;
	}

	static std::vector<std::uint32_t> decode_utf8(const char* text)
	{
		std::vector<std::uint32_t> code_points;
		const auto* p = reinterpret_cast<const unsigned char*>(text);
		while (*p != 0) {
			std::uint32_t c = *p++;
			int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
			c &= more == 3 ? 0x07u : more == 2 ? 0x0Fu : more == 1 ? 0x1Fu : 0x7Fu;
			for (; more > 0 && (*p & 0xC0) == 0x80; --more) {
				c = c << 6 | (*p++ & 0x3Fu);
			}
			code_points.push_back(c);
		}
		return code_points;
	}

	// Takes the frame's pixels in, if they differ from the last ones.
	void keep(const machine::Frame& frame)
	{
		const int w = frame.width();
		const int h = frame.height();
		const auto count = static_cast<std::size_t>(w * h);
		indices_.resize(count);
		if (frame.mode == machine::VideoMode::Graphics && frame.pixel_mask == 0xFF) {
			std::memcpy(indices_.data(), frame.pixels, count);
		} else {
			machine::render_indices(frame, indices_.data());
		}
		const bool same = w == shown_w_ && h == shown_h_ && frame.colours == colours_ && indices_ == shown_indices_;
		if (same) {
			return;
		}
		if (w != shown_w_ || h != shown_h_) {
			mode_changed(w, h);
		}
		colours_ = frame.colours;
		shown_indices_ = indices_;
		for (std::size_t i = 0; i < 256; ++i) {
			const machine::Rgb& c = colours_[i];
			argb_[i] = 0xFF000000u | static_cast<Uint32>(c.red) << 16 | static_cast<Uint32>(c.green) << 8 | c.blue;
		}
		dirty_ = true;
		if (renderer_ == nullptr) {
			return;
		}
		const auto& argb = argb_;
		void* pixels = nullptr;
		int pitch = 0;
		if (SDL_LockTexture(source_, nullptr, &pixels, &pitch) == 0) {
			for (int y = 0; y < h; ++y) {
				auto* row = reinterpret_cast<Uint32*>(static_cast<unsigned char*>(pixels) + y * pitch);
				const std::uint8_t* in = indices_.data() + static_cast<std::ptrdiff_t>(y) * w;
				for (int x = 0; x < w; ++x) {
					row[x] = argb[in[x]];
				}
			}
			SDL_UnlockTexture(source_);
		}
	}

	void mode_changed(int w, int h)
	{
		destroy_textures();
		shown_w_ = w;
		shown_h_ = h;
		if (renderer_ != nullptr) {
			source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
			SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
		}
		if (options_.scale > 0 && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
			const Rect monitor = monitor_size(w, h, options_.square_pixels);
			SDL_SetWindowSize(window_, monitor.w * options_.scale, monitor.h * options_.scale);
		}
	}

	void destroy_textures()
	{
		if (source_ != nullptr) {
			SDL_DestroyTexture(source_);
			source_ = nullptr;
		}
		if (prescaled_ != nullptr) {
			SDL_DestroyTexture(prescaled_);
			prescaled_ = nullptr;
		}
		shown_w_ = 0;
		shown_h_ = 0;
	}

	void present()
	{
		if (shown_w_ == 0) {
			return;
		}
		if (renderer_ == nullptr) {
			present_on_surface();
			return;
		}
		int output_w = 0;
		int output_h = 0;
		SDL_GetRendererOutputSize(renderer_, &output_w, &output_h);
		const Placement placement
			= place_picture(output_w, output_h, shown_w_, shown_h_, options_.square_pixels, options_.scale);
		const SDL_Rect picture{placement.picture.x, placement.picture.y, placement.picture.w, placement.picture.h};
		SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
		SDL_RenderClear(renderer_);
		if (placement.exact) {
			SDL_RenderCopy(renderer_, source_, nullptr, &picture);
		} else {
			// Sharp scaling: whole factors without smoothing, then a smooth last step, so pixels
			// keep hard edges and even sizes.
			const int w = shown_w_ * placement.prescale_x;
			const int h = shown_h_ * placement.prescale_y;
			if (prescaled_ == nullptr || prescaled_w_ != w || prescaled_h_ != h) {
				if (prescaled_ != nullptr) {
					SDL_DestroyTexture(prescaled_);
				}
				prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
				SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
				prescaled_w_ = w;
				prescaled_h_ = h;
			}
			SDL_SetRenderTarget(renderer_, prescaled_);
			SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
			SDL_SetRenderTarget(renderer_, nullptr);
			SDL_RenderCopy(renderer_, prescaled_, nullptr, &picture);
		}
		SDL_RenderPresent(renderer_);
		dirty_ = false;
	}

	// The software path: the picture scaled into the window's surface, bars only when the
	// layout changed, and only the changed part handed to the display.
	void present_on_surface()
	{
		SDL_Surface* surface = SDL_GetWindowSurface(window_);
		if (surface == nullptr) {
			return;
		}
		const Placement placement
			= place_picture(surface->w, surface->h, shown_w_, shown_h_, options_.square_pixels, options_.scale);
		const Rect& p = placement.picture;
		const bool relayout = surface != last_surface_ || !(p == last_picture_);
		if (SDL_MUSTLOCK(surface)) {
			SDL_LockSurface(surface);
		}
		if (relayout) {
			SDL_FillRect(surface, nullptr, 0);
		}
		scaler_.configure(shown_w_, shown_h_, p.w, p.h);
		auto* origin = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(surface->pixels)
			+ static_cast<std::ptrdiff_t>(p.y) * surface->pitch) + p.x;
		scaler_.scale(shown_indices_.data(), argb_.data(), origin, surface->pitch / 4);
		if (SDL_MUSTLOCK(surface)) {
			SDL_UnlockSurface(surface);
		}
		if (relayout) {
			SDL_UpdateWindowSurface(window_);
		} else {
			const SDL_Rect changed{p.x, p.y, p.w, p.h};
			SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
		}
		last_surface_ = surface;
		last_picture_ = p;
		dirty_ = false;
	}

	void save_screenshot()
	{
		if (shown_w_ == 0) {
			return;
		}
		const std::string result = write_screenshot(options_.screenshot_directory, shown_w_, shown_h_,
			shown_indices_.data(), colours_.data());
		std::fprintf(stderr, "palette-show: %s\n", result.c_str());
	}

	const Options& options_;
	frontends::SteadyTimeSource time_;
	frontends::Pacer pacer_;
	SDL_Window* window_ = nullptr;
	SDL_Renderer* renderer_ = nullptr;
	SDL_Texture* source_ = nullptr;
	SDL_Texture* prescaled_ = nullptr;
	int prescaled_w_ = 0;
	int prescaled_h_ = 0;
	int shown_w_ = 0;
	int shown_h_ = 0;
	std::vector<std::uint8_t> indices_;
	std::vector<std::uint8_t> shown_indices_;
	std::array<machine::Rgb, 256> colours_{};
	std::array<std::uint32_t, 256> argb_{};
	SharpScaler scaler_;
	SDL_Surface* last_surface_ = nullptr;
	Rect last_picture_;
	machine::Ticks last_shown_time_ = 0;
	bool dirty_ = false;
	bool paused_ = false;
	bool closed_ = false;
	bool print_console_ = false;
	bool suppress_text_ = false;
	std::uint8_t pending_scan_ = 0;
};

} // namespace

bool display_available()
{
	for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
		const char* value = std::getenv(variable);
		if (value != nullptr && *value != '\0') {
			return true;
		}
	}
	return false;
}

Outcome run(const Options& options, machine::ProgramEntry program)
{
	Outcome outcome;
	WindowFrontEnd front_end(options);
	outcome.error = front_end.open();
	if (!outcome.error.empty()) {
		return outcome;
	}
	outcome.started = true;
	std::signal(SIGINT, note_signal);
	std::signal(SIGTERM, note_signal);
	std::signal(SIGHUP, note_signal);
	machine::Machine machine(options.machine);
	machine.set_front_end(&front_end);
	const machine::RunResult result = machine.run(program);
	if (!result.message.empty() && result.reason != machine::EndReason::Stopped) {
		std::fprintf(stderr, "palette-show: %s\n", result.message.c_str());
	}
	outcome.status = result.status;
	return outcome;
}

} // namespace window
