#include "frontends/window/window.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <utility>
#include <vector>

#include "frontends/common/compose.h"
#include "frontends/common/end_signals.h"
#include "frontends/common/escaped.h"
#include "frontends/common/key_log.h"
#include "frontends/common/last_picture.h"
#include "frontends/common/cp437.h"
#include "frontends/common/pacer.h"
#include "frontends/common/session.h"
#include "frontends/record/recorder.h"
#include "frontends/window/gpu_probe.h"
#include "frontends/window/keymap.h"
#include "frontends/window/library_messages.h"
#include "frontends/window/placement.h"
#include "frontends/window/scaler.h"
#include "frontends/window/screenshot.h"
#include "frontends/window/window_manager.h"
#include "machine/exit_status.h"

namespace window {

namespace {


constexpr int FastForward = 4;

// The default window: a 4:3 screen of 960 x 720, or three times 320 x 200 with square pixels.
constexpr int DefaultWidth = 960;
constexpr int DefaultHeight = 720;
constexpr int DefaultSquareHeight = 600;

// The last number of numbered recordings.
constexpr int LastNumber = 9999;

// Anything under the name, a link to nothing included.
bool exists(const std::string& path)
{
	struct stat info;
	return ::lstat(path.c_str(), &info) == 0;
}

// The n-th name of a run's recordings: path itself first, then "-2", "-3" ... before its
// extension.
std::string numbered(const std::string& path, int n)
{
	if (n == 1) {
		return path;
	}
	const std::size_t slash = path.rfind('/');
	const std::size_t dot = path.rfind('.');
	const std::size_t cut = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path.size() : dot;
	return path.substr(0, cut) + "-" + std::to_string(n) + path.substr(cut);
}

// How a recording written in the background came out.
struct Written {
	bool ok = false;
	std::string message;
};

class WindowFrontEnd : public machine::FrontEnd {
public:
	WindowFrontEnd(frontends::Session& session, const Options& options)
		: session_(session), record_(session.settings().record), options_(options), key_log_(session.key_log()),
		  pacer_(time_)
	{
	}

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

	// Opens the window; what libraries print meanwhile is held back, and shown only when the
	// window opens (else it is in messages).
	std::string open(std::string& messages)
	{
		LibraryMessages held;
		const std::string error = open_window();
		messages = held.release();
		if (error.empty()) {
			std::fputs(messages.c_str(), stderr);
			messages.clear();
		}
		return error;
	}

	std::string open_window()
	{
		if (!display_available()) {
			return "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
		}
		// Whether OpenGL has a GPU behind it is asked of a child process before SDL starts
		// here, so that OpenGL is loaded only to be used, and the window people (and tests)
		// see is made once.
		const bool gpu = opengl_has_gpu();
		SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
		SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
		if (SDL_Init(SDL_INIT_VIDEO) != 0) {
			return std::string("cannot open a window: ") + SDL_GetError();
		}
		if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr
			&& (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
			return std::string("cannot open a window: no display (SDL video driver '") + driver + "')";
		}
		choose_scale();
		const Rect size = initial_size();
		const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
		if (!gpu) {
			SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
		}
		window_ = SDL_CreateWindow("palette-show", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
			flags | (gpu ? SDL_WINDOW_OPENGL : 0));
		if (window_ == nullptr) {
			return std::string("cannot open a window: ") + SDL_GetError();
		}
		if (gpu) {
			renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
		} else if (!surface_is_xrgb()) {
			// Without a GPU the window draws into its own surface, scaled here; a surface of
			// another pixel format goes through SDL's software renderer.
			renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
		}
		if (renderer_ == nullptr && (gpu || !surface_is_xrgb())) {
			return std::string("cannot draw in a window: ") + SDL_GetError();
		}
		SDL_SetWindowMinimumSize(window_, 160, 120);
		window_manager_ = has_window_manager(window_);
		if (options_.fullscreen) {
			set_fullscreen(true);
		}
		SDL_StartTextInput();
		print_console_ = ::isatty(STDOUT_FILENO) == 0;
		// An output streamed into standard output gets it to itself.
		for (const frontends::NamedOutput& output : frontends::outputs_of(session_.settings())) {
			if (frontends::names_open_file(output.path, STDOUT_FILENO)) {
				print_console_ = false;
			}
		}
		if (!record_.path.empty()) {
			start_recording();
		}
		return {};
	}

	// The run is over: the recording running is written, and every recording still being
	// written is waited for; failures go to standard error.
	void finish()
	{
		// Only files are left to write: a signal now ends that at once, temporaries removed.
		frontends::end_at_once_on_signal();
		if (display_gone_ && recording_) {
			// No thread of its own: the process ends as soon as this returns.
			record::Recorder recorder = std::move(*recording_);
			recording_.reset();
			const std::string error = recorder.finish();
			report(error.empty() ? Written{true, recorder.summary()} : Written{false, error});
		}
		stop_recording();
		for (auto& writing : writing_) {
			report(writing.get());
		}
		writing_.clear();
	}

	// The display went away under the window: nothing may touch it any more.
	void lose_display() { display_gone_ = true; }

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
		record(frame);
		keep(frame);
		last_frame_time_ = frame.time;
		session_.frame(machine, frame);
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
	// --scale, made smaller when the window would not fit the desktop's usable area (what
	// panels and docks leave), with a word to say so.
	void choose_scale()
	{
		scale_ = options_.scale;
		SDL_Rect usable{};
		if (scale_ == 0 || SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
			return;
		}
		const int fits = fitting_scale(usable.w, usable.h, options_.square_pixels, scale_);
		if (fits < scale_) {
			const Rect text = monitor_size(720, 400, options_.square_pixels);
			std::fprintf(stderr,
				"palette-show: --scale %d makes a window of %d x %d, larger than the desktop's %d x %d: scale %d\n",
				scale_, text.w * scale_, text.h * scale_, usable.w, usable.h, fits);
			scale_ = fits;
		}
	}

	bool fullscreen() const { return fullscreen_; }

	// Desktop fullscreen on and off: the window manager's, or without one the window itself
	// over the whole screen, and back to where and how large it was.
	void set_fullscreen(bool on)
	{
		if (on == fullscreen_) {
			return;
		}
		if (window_manager_) {
			SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
		} else if (on) {
			SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
			SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
			SDL_Rect screen{};
			if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) != 0) {
				return;
			}
			// With no window manager there is no border to take away either.
			SDL_SetWindowPosition(window_, screen.x, screen.y);
			SDL_SetWindowSize(window_, screen.w, screen.h);
		} else {
			SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
			SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
		}
		fullscreen_ = on;
		dirty_ = true;
	}

	// The scale the picture is placed at: --scale's in a window; in fullscreen the largest
	// whole one that fits the screen (0, filling it at 4:3, without --scale).
	int placement_scale(int output_w, int output_h) const
	{
		if (scale_ == 0 || !fullscreen()) {
			return scale_;
		}
		const Rect monitor = monitor_size(shown_w_, shown_h_, options_.square_pixels);
		return std::max(1, std::min(output_w / monitor.w, output_h / monitor.h));
	}

	Rect initial_size() const
	{
		if (scale_ > 0) {
			const Rect monitor = monitor_size(720, 400, options_.square_pixels);
			return {0, 0, monitor.w * scale_, monitor.h * scale_};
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
		if (const int signal = frontends::end_signal(); signal != 0) {
			machine.stop(exit_status::of_signal(signal), "");
			return true;
		}
		if (closed_) {
			machine.stop(exit_status::Break, "");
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
		if (host_key(key, modifiers)) {
			suppress_text_ = true;
			return;
		}
		if (paused_) {
			// The BIOS ends a pause at the next key and keeps it for itself.
			if (!is_modifier(key.scancode)) {
				set_paused(false);
				suppress_text_ = true;
			}
			return;
		}
		suppress_text_ = false;
		if (gives_text(key.scancode, modifiers)) {
			pending_scan_ = pc_scan_code(key.scancode);
			return;
		}
		if (const auto press = key_press(key.scancode, key.sym, modifiers)) {
			key_log_.type(machine, *press);
		}
	}

	// Keys of the host, never the program's, paused or not. True when key was one.
	bool host_key(const SDL_Keysym& key, std::uint16_t modifiers)
	{
		if (key.scancode == SDL_SCANCODE_RETURN && (modifiers & KMOD_ALT) != 0) {
			set_fullscreen(!fullscreen_);
			dirty_ = true;
			return true;
		}
		// Shift+Print Screen is still Print Screen to a PC's BIOS, which stores no key for it.
		if (key.scancode == SDL_SCANCODE_PRINTSCREEN && (modifiers & KMOD_SHIFT) != 0) {
			if (recording_) {
				stop_recording();
			} else {
				start_recording();
			}
			return true;
		}
		if (key.scancode == SDL_SCANCODE_PRINTSCREEN) {
			save_screenshot();
			return true;
		}
		// Pause again ends the pause, as well as a key meant for the PC.
		if (key.scancode == SDL_SCANCODE_PAUSE && (modifiers & KMOD_CTRL) == 0) {
			set_paused(!paused_);
			return true;
		}
		// Scroll Lock only lights a lamp on a PC; here it runs the PC four times as fast.
		if (key.scancode == SDL_SCANCODE_SCROLLLOCK) {
			pacer_.set_speed(pacer_.speed() == 1 ? FastForward : 1);
			update_title();
			return true;
		}
		return false;
	}

	void set_paused(bool on)
	{
		paused_ = on;
		update_title();
	}

	void text_input(machine::Machine& machine, const char* utf8)
	{
		if (suppress_text_ || pending_scan_ == 0) {
			return;
		}
		for (const std::uint32_t code_point : frontends::decode_utf8(utf8)) {
			if (const auto character = frontends::cp437_from_unicode(code_point)) {
				key_log_.type(machine, machine::KeyPress{static_cast<std::uint16_t>(pending_scan_ << 8 | *character)});
			}
		}
		pending_scan_ = 0;
	}

	static bool is_modifier(SDL_Scancode scancode)
	{
		return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) || scancode == SDL_SCANCODE_CAPSLOCK
			|| scancode == SDL_SCANCODE_NUMLOCKCLEAR || scancode == SDL_SCANCODE_SCROLLLOCK;
	}

	// Takes the frame's pixels in, if they differ from the last ones.
	void keep(const machine::Frame& frame)
	{
		if (shown_w_ != 0 && last_.same(frame)) {
			return;
		}
		last_.keep(frame);
		const int w = frame.width();
		const int h = frame.height();
		if (!frame.one_palette()) {
			keep_exact(frame);
			return;
		}
		const auto count = static_cast<std::size_t>(w * h);
		if (w != shown_w_ || h != shown_h_) {
			mode_changed(w, h);
		}
		shown_exact_ = false;
		shown_indices_.resize(count);
		machine::render_indices(frame, shown_indices_.data());
		colours_ = frame.colours;
		for (std::size_t i = 0; i < 256; ++i) {
			argb_[i] = machine::pack_opaque(colours_[i]);
		}
		dirty_ = true;
		if (renderer_ == nullptr || !texture_of(w, h)) {
			return;
		}
		void* pixels = nullptr;
		int pitch = 0;
		if (SDL_LockTexture(source_, nullptr, &pixels, &pitch) == 0) {
			if (pitch == w * 4) {
				frontends::compose_pixels(shown_indices_.data(), count, argb_.data(), static_cast<Uint32*>(pixels));
			} else {
				for (int y = 0; y < h; ++y) {
					auto* row = reinterpret_cast<Uint32*>(static_cast<unsigned char*>(pixels) + y * pitch);
					frontends::compose_pixels(shown_indices_.data() + static_cast<std::ptrdiff_t>(y) * w,
						static_cast<std::size_t>(w), argb_.data(), row);
				}
			}
			SDL_UnlockTexture(source_);
		}
	}

	// A frame whose colours changed under the beam: drawn at the size that shows every dot,
	// which the window scales to the same screen as the mode's own size.
	void keep_exact(const machine::Frame& frame)
	{
		const machine::PictureSize size = machine::exact_size(frame);
		exact_.resize(static_cast<std::size_t>(size.width * size.height));
		machine::render_picture(frame, size.width, size.height, exact_.data());
		if (shown_exact_ && size == exact_size_ && exact_ == shown_exact_pixels_) {
			return;
		}
		if (frame.width() != shown_w_ || frame.height() != shown_h_) {
			mode_changed(frame.width(), frame.height());
		}
		shown_exact_ = true;
		exact_size_ = size;
		std::swap(shown_exact_pixels_, exact_);
		dirty_ = true;
		if (renderer_ == nullptr || !texture_of(size.width, size.height)) {
			return;
		}
		SDL_UpdateTexture(source_, nullptr, shown_exact_pixels_.data(), size.width * 4);
	}

	// The streaming texture at w x h; false if it cannot be made.
	bool texture_of(int w, int h)
	{
		if (source_ != nullptr && texture_w_ == w && texture_h_ == h) {
			return true;
		}
		if (source_ != nullptr) {
			SDL_DestroyTexture(source_);
		}
		source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
		SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
		texture_w_ = w;
		texture_h_ = h;
		return source_ != nullptr;
	}

	void mode_changed(int w, int h)
	{
		destroy_textures();
		shown_w_ = w;
		shown_h_ = h;
		if (scale_ > 0 && !fullscreen()) {
			const Rect monitor = monitor_size(w, h, options_.square_pixels);
			SDL_SetWindowSize(window_, monitor.w * scale_, monitor.h * scale_);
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
		texture_w_ = 0;
		texture_h_ = 0;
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
			= place_picture(output_w, output_h, shown_w_, shown_h_, options_.square_pixels,
				placement_scale(output_w, output_h));
		const SDL_Rect picture{placement.picture.x, placement.picture.y, placement.picture.w, placement.picture.h};
		SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
		SDL_RenderClear(renderer_);
		// The texture holds the mode's picture, or one of a whole multiple of its size (every
		// dot of a frame whose colours changed under the beam): its whole factors are the
		// placement's divided by that multiple, rounded up.
		const int across = std::max(1, texture_w_ / shown_w_);
		const int down = std::max(1, texture_h_ / shown_h_);
		const int factor_x = (placement.prescale_x + across - 1) / across;
		const int factor_y = (placement.prescale_y + down - 1) / down;
		if (placement.exact && factor_x * across == placement.prescale_x && factor_y * down == placement.prescale_y) {
			SDL_RenderCopy(renderer_, source_, nullptr, &picture);
		} else {
			// Sharp scaling: whole factors without smoothing, then a smooth last step, so pixels
			// keep hard edges and even sizes.
			const int w = texture_w_ * factor_x;
			const int h = texture_h_ * factor_y;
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
			= place_picture(surface->w, surface->h, shown_w_, shown_h_, options_.square_pixels,
				placement_scale(surface->w, surface->h));
		const Rect& p = placement.picture;
		const bool relayout = surface != last_surface_ || !(p == last_picture_);
		if (SDL_MUSTLOCK(surface)) {
			SDL_LockSurface(surface);
		}
		if (relayout) {
			SDL_FillRect(surface, nullptr, 0);
		}
		auto* origin = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(surface->pixels)
			+ static_cast<std::ptrdiff_t>(p.y) * surface->pitch) + p.x;
		if (shown_exact_) {
			scaler_.configure(exact_size_.width, exact_size_.height, p.w, p.h);
			scaler_.scale(shown_exact_pixels_.data(), origin, surface->pitch / 4);
		} else {
			scaler_.configure(shown_w_, shown_h_, p.w, p.h);
			scaler_.scale(shown_indices_.data(), argb_.data(), origin, surface->pitch / 4);
		}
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

	// The recording key's recordings go to --record's name, then to numbered names beside
	// it; without --record, to palette-show-NNNN.gif in the screenshot folder.
	frontends::FreshNames recording_names() const
	{
		return [path = record_.path, folder = options_.screenshot_directory](int n) -> std::string {
			if (n > LastNumber) {
				return {};
			}
			return path.empty() ? folder + "/palette-show-" + four_digits(n) + ".gif" : numbered(path, n);
		};
	}

	static std::string four_digits(int n)
	{
		char text[16];
		std::snprintf(text, sizeof text, "%04d", n);
		return text;
	}

	void start_recording()
	{
		record::Settings settings = record_;
		const bool first = recordings_ == 0;
		// --record's own name is replaced, as any name given is; every other name is the first
		// one free, and the recording never replaces a file that takes it meanwhile.
		const bool given = first && !record_.path.empty();
		const frontends::FreshNames names = recording_names();
		++recordings_;
		while (!given && recordings_ < LastNumber && exists(names(recordings_))) {
			++recordings_;
		}
		settings.path = names(recordings_);
		if (settings.path.empty()) {
			report({false, "no recording: no numbered name is left"});
			return;
		}
		// Only --record's own recording keeps to --record-from and --record-to; the key's
		// recordings start and stop with the key.
		if (!first || record_.path.empty()) {
			settings.from = 0;
			settings.to = record::NoEnd;
		}
		// Encoded on a thread of its own as the frames come: the window's frames stay cheap.
		recording_.emplace(settings, record::Recorder::Encoding::Background);
		const std::string error = given ? recording_->open() : recording_->open_fresh(names, recordings_);
		if (!error.empty()) {
			recording_.reset();
			report({false, error});
			return;
		}
		recording_failed_ = false;
		std::fprintf(stderr, "palette-show: recording %s\n", frontends::escaped(settings.path).c_str());
		update_title();
	}

	// The rest of the recording is written and the file put in place in the background: the
	// show goes on meanwhile.
	void stop_recording()
	{
		if (!recording_) {
			return;
		}
		writing_.push_back(std::async(std::launch::async, [recorder = std::move(*recording_)]() mutable {
			const std::string error = recorder.finish();
			return error.empty() ? Written{true, recorder.summary()} : Written{false, error};
		}));
		recording_.reset();
		update_title();
	}

	void record(const machine::Frame& frame)
	{
		for (auto writing = writing_.begin(); writing != writing_.end();) {
			if (writing->wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
				report(writing->get());
				writing = writing_.erase(writing);
			} else {
				++writing;
			}
		}
		if (!recording_) {
			return;
		}
		recording_->frame(frame);
		if (recording_->complete(machine::frame_start(frame.number + 1))) {
			stop_recording();
		}
	}

	// A recording's outcome: on standard error, and a failure in the title until the next
	// recording starts.
	void report(const Written& written)
	{
		if (!written.ok) {
			// A recording lost makes the run's status 1 if the program ends its own way.
			session_.fail(written.message);
			recording_failed_ = true;
			update_title();
		} else {
			session_.say(written.message);
		}
	}

	void update_title()
	{
		if (display_gone_) {
			return;
		}
		std::string title = "palette-show";
		if (paused_) {
			title += " (paused)";
		}
		if (pacer_.speed() != 1) {
			title += " (fast forward)";
		}
		if (recording_) {
			title += " (recording)";
		} else if (recording_failed_) {
			title += " (recording failed)";
		}
		SDL_SetWindowTitle(window_, title.c_str());
	}

	void save_screenshot()
	{
		if (shown_w_ == 0) {
			return;
		}
		const std::string result = shown_exact_
			? write_screenshot(options_.screenshot_directory, exact_size_.width, exact_size_.height,
				  shown_exact_pixels_.data(), last_frame_time_)
			: write_screenshot(options_.screenshot_directory, shown_w_, shown_h_, shown_indices_.data(), colours_.data(),
				  last_frame_time_);
		std::fprintf(stderr, "palette-show: %s\n", result.c_str());
	}

	frontends::Session& session_;
	const record::Settings& record_;
	const Options& options_;
	frontends::KeyLog& key_log_;
	frontends::SteadyTimeSource time_;
	frontends::Pacer pacer_;
	SDL_Window* window_ = nullptr;
	SDL_Renderer* renderer_ = nullptr;
	SDL_Texture* source_ = nullptr;
	SDL_Texture* prescaled_ = nullptr;
	int prescaled_w_ = 0;
	int prescaled_h_ = 0;
	int texture_w_ = 0;
	int texture_h_ = 0;
	int shown_w_ = 0;
	int shown_h_ = 0;
	int scale_ = 0; // --scale as it fits the desktop
	bool fullscreen_ = false;
	bool window_manager_ = true;
	Rect windowed_; // where the window was before fullscreen without a window manager
	// A frame whose colours changed under the beam is shown from these instead of indices.
	bool shown_exact_ = false;
	machine::PictureSize exact_size_;
	std::vector<std::uint32_t> exact_;
	std::vector<std::uint32_t> shown_exact_pixels_;
	frontends::LastPicture last_;
	std::vector<std::uint8_t> shown_indices_;
	std::array<machine::Rgb, 256> colours_{};
	std::array<std::uint32_t, 256> argb_{};
	SharpScaler scaler_;
	std::optional<record::Recorder> recording_;
	std::vector<std::future<Written>> writing_;
	int recordings_ = 0;
	bool recording_failed_ = false;
	SDL_Surface* last_surface_ = nullptr;
	Rect last_picture_;
	machine::Ticks last_shown_time_ = 0;
	machine::Ticks last_frame_time_ = 0;
	bool dirty_ = false;
	bool paused_ = false;
	bool closed_ = false;
	bool print_console_ = false;
	bool display_gone_ = false;
	bool suppress_text_ = false;
	std::uint8_t pending_scan_ = 0;
};

// The window whose run is going on, with its session and machine, for the display's going away.
struct Running {
	WindowFrontEnd* front_end;
	frontends::Session* session;
	machine::Machine* machine;
};
std::optional<Running> running;

// When the display goes away (its server ended, the connection cut), the X library ends the
// process with exit() from inside whatever call found out. What the run made is the user's:
// the recording so far, the trace and the keys pressed are still written, without touching the
// display, and the process ends as after a hang-up.
void finish_without_display()
{
	if (!running) {
		return;
	}
	const Running run = *std::exchange(running, std::nullopt);
	run.session->say("the display went away");
	run.front_end->lose_display();
	run.front_end->finish();
	machine::RunResult result;
	result.status = exit_status::HungUp;
	result.reason = machine::EndReason::Stopped;
	result.time = run.machine->now();
	run.session->finish(*run.machine, result);
	std::fflush(stdout);
	std::fflush(stderr);
	::_exit(exit_status::HungUp);
}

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

Outcome run(const frontends::RunSettings& settings, const Options& options, const machine::ProgramEntry& program)
{
	Outcome outcome;
	frontends::Session session(settings, stderr);
	WindowFrontEnd front_end(session, options);
	outcome.error = front_end.open(outcome.library_messages);
	if (!outcome.error.empty()) {
		return outcome;
	}
	outcome.started = true;
	frontends::catch_end_signals();
	static const bool hooked = std::atexit(finish_without_display) == 0;
	(void)hooked;
	machine::Machine machine(settings.machine);
	machine.set_front_end(&front_end);
	if (!session.start(machine)) {
		outcome.status = exit_status::HostFailure;
		return outcome;
	}
	running = Running{&front_end, &session, &machine};
	const machine::RunResult result = machine.run(program);
	running.reset();
	session.report_end(result);
	front_end.finish();
	outcome.status = session.finish(machine, result);
	return outcome;
}

} // namespace window
