#include "frontends/window/presenter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "frontends/picture/compose.h"
#include "frontends/window/gpu_probe.h"
#include "frontends/window/inspector_panel.h"
#include "frontends/window/window_icon.h"
#include "frontends/window/window_manager.h"

namespace window {

namespace {

// The default window: a 4:3 screen of 960 x 720, or three times 320 x 200 with square pixels.
constexpr int DefaultWidth = 960;
constexpr int DefaultHeight = 720;
constexpr int DefaultSquareHeight = 600;

// A texture of the renderer's at w x h, made again when it has another size (tw x th). False
// when it cannot be made.
bool fit_texture(SDL_Renderer* renderer, SDL_Texture*& texture, int& tw, int& th, int w, int h, int access,
	SDL_ScaleMode scaling)
{
	if (texture != nullptr && tw == w && th == h) {
		return true;
	}
	if (texture != nullptr) {
		SDL_DestroyTexture(texture);
	}
	texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, w, h);
	SDL_SetTextureScaleMode(texture, scaling);
	tw = w;
	th = h;
	return texture != nullptr;
}

} // namespace

Presenter::~Presenter()
{
	destroy_textures();
	for (SDL_Texture* texture : {notice_texture_, help_texture_}) {
		if (texture != nullptr) {
			SDL_DestroyTexture(texture);
		}
	}
	if (panel_texture_ != nullptr) {
		SDL_DestroyTexture(panel_texture_);
	}
	if (renderer_ != nullptr) {
		SDL_DestroyRenderer(renderer_);
	}
	if (window_ != nullptr) {
		SDL_DestroyWindow(window_);
	}
	SDL_Quit();
}

std::string Presenter::open()
{
	if (!display_available()) {
		return NoDisplay;
	}
	// Whether OpenGL has a GPU behind it is asked of a child process started before SDL
	// starts here, so that OpenGL is loaded only to be used, and the window people (and
	// tests) see is made once. SDL's start runs while the child answers.
	GpuProbe probe;
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
	// With only an X display named, a display SDL cannot reach is that display's fault, said
	// in its name: SDL would fall back to a driver without a screen, and its messages on the
	// way (of Wayland's runtime folder, say) are beside the point.
	const char* x_display = std::getenv("DISPLAY");
	const char* wayland = std::getenv("WAYLAND_DISPLAY");
	const bool only_x = x_display != nullptr && *x_display != '\0' && (wayland == nullptr || *wayland == '\0');
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		if (only_x) {
			display_unreachable_ = true;
			return std::string("cannot open display ") + x_display;
		}
		return std::string("cannot open a window: ") + SDL_GetError();
	}
	if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr
		&& (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
		if (only_x && std::getenv("SDL_VIDEODRIVER") == nullptr) {
			display_unreachable_ = true;
			return std::string("cannot open display ") + x_display;
		}
		return std::string("cannot open a window: no display (SDL video driver '") + driver + "')";
	}
	choose_scale();
	const Rect size = initial_size();
	const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
	const bool gpu = probe.has_gpu();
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
	set_window_icon(window_);
	window_manager_ = has_window_manager(window_);
	if (options_.fullscreen) {
		set_fullscreen(true);
	}
	return {};
}

// --scale is the graphics picture's: made smaller, with a word to say so, when that window
// would not fit the desktop's usable area (what panels and docks leave). The text screen,
// larger at the same scale, takes the largest scale up to it that fits.
void Presenter::choose_scale()
{
	scale_ = options_.scale;
	text_scale_ = options_.scale;
	SDL_Rect usable{};
	if (scale_ == 0 || SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
		return;
	}
	const int fits = fitting_scale(usable.w, usable.h, 320, 200, options_.square_pixels, scale_);
	if (fits < scale_) {
		const Rect graphics = monitor_size(320, 200, options_.square_pixels);
		std::fprintf(stderr,
			"palette-show: --scale %d makes a window of %d x %d, larger than the desktop's %d x %d: scale %d\n",
			scale_, graphics.w * scale_, graphics.h * scale_, usable.w, usable.h, fits);
		scale_ = fits;
	}
	text_scale_ = fitting_scale(usable.w, usable.h, 720, 400, options_.square_pixels, scale_);
}

// The scale of a mode's picture in a window: the text screen's, or the graphics'.
int Presenter::scale_of(int source_w) const
{
	return source_w > 320 ? text_scale_ : scale_;
}

// Desktop fullscreen on and off: the window manager's, or without one the window itself
// over the whole screen, and back to where and how large it was.
void Presenter::set_fullscreen(bool on)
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
int Presenter::placement_scale(int output_w, int output_h) const
{
	if (scale_ == 0 || !fullscreen_) {
		return scale_of(shown_w_);
	}
	const Rect monitor = monitor_size(shown_w_, shown_h_, options_.square_pixels);
	return std::max(1, std::min(output_w / monitor.w, output_h / monitor.h));
}

Rect Presenter::initial_size() const
{
	Rect size{0, 0, DefaultWidth, options_.square_pixels ? DefaultSquareHeight : DefaultHeight};
	if (scale_ > 0) {
		const Rect monitor = monitor_size(720, 400, options_.square_pixels);
		size = {0, 0, monitor.w * text_scale_, monitor.h * text_scale_};
	}
	if (panel_ != nullptr) {
		size.w += panel_w_;
		size.h = std::max(size.h, panel_h_);
	}
	return size;
}

void Presenter::set_side_panel(PanelPainter* painter, int width, int height)
{
	const int was_w = panel_ != nullptr ? panel_w_ : 0;
	panel_ = painter;
	panel_w_ = painter != nullptr ? width : 0;
	panel_h_ = painter != nullptr ? height : 0;
	panel_buffer_.assign(static_cast<std::size_t>(panel_w_ * panel_h_), 0);
	panel_canvas_ = nullptr;
	dirty_ = true;
	if (window_ == nullptr || fullscreen_ || display_gone_ || panel_w_ == was_w) {
		return;
	}
	int w = 0;
	int h = 0;
	SDL_GetWindowSize(window_, &w, &h);
	if (scale_ > 0 && shown_w_ != 0) {
		const Rect monitor = monitor_size(shown_w_, shown_h_, options_.square_pixels);
		w = monitor.w * scale_of(shown_w_) + panel_w_;
		h = std::max(monitor.h * scale_of(shown_w_), panel_h_);
	} else {
		w += panel_w_ - was_w;
	}
	resize_on_desktop(std::max(w, 160), h, panel_w_);
}

// The window at w x h (its inside), kept inside the desktop's usable area with its borders:
// moved left (and up) as far as needed, and if it is still too large the picture shrinks,
// keeping its shape, beside a side panel of panel_w. A window moved to make room goes back
// where it was when it shrinks again.
void Presenter::resize_on_desktop(int w, int h, int panel_w)
{
	int x = 0;
	int y = 0;
	SDL_GetWindowPosition(window_, &x, &y);
	SDL_Rect usable{};
	if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &usable) != 0 || usable.w <= 0
		|| usable.h <= 0) {
		SDL_SetWindowSize(window_, w, h);
		return;
	}
	int top = 0;
	int left = 0;
	int bottom = 0;
	int right = 0;
	if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) {
		top = left = bottom = right = 0;
	}
	const int room_w = usable.w - left - right;
	const int room_h = usable.h - top - bottom;
	const int picture_w = w - panel_w;
	if (w > room_w && picture_w > 0) {
		const int fitted = std::max(160, room_w - panel_w);
		h = std::max(panel_w > 0 ? panel_h_ : 0, h * fitted / picture_w);
		w = fitted + panel_w;
	}
	if (h > room_h) {
		h = std::max(120, room_h);
	}
	if (moved_from_ && panel_w == 0) {
		// Back where it was before it made room.
		x = moved_from_->x;
		y = moved_from_->y;
		moved_from_.reset();
	}
	const int new_x = std::max(usable.x + left, std::min(x, usable.x + usable.w - right - w));
	const int new_y = std::max(usable.y + top, std::min(y, usable.y + usable.h - bottom - h));
	SDL_SetWindowSize(window_, w, h);
	if (new_x != x || new_y != y) {
		if (!moved_from_) {
			moved_from_ = Rect{x, y, 0, 0};
		}
		SDL_SetWindowPosition(window_, new_x, new_y);
	} else if (panel_w == 0) {
		SDL_SetWindowPosition(window_, x, y);
	}
}

Rect Presenter::to_output(int x, int y) const
{
	int window_w = 0;
	int window_h = 0;
	SDL_GetWindowSize(window_, &window_w, &window_h);
	const Rect output = output_size();
	if (window_w > 0 && window_h > 0) {
		// A high-density display has more of the output's pixels than of the window's.
		x = x * output.w / window_w;
		y = y * output.h / window_h;
	}
	return {x, y, 1, 1};
}

void Presenter::set_marked(std::optional<std::uint8_t> index, const std::vector<std::uint8_t>* mask)
{
	if (index == marked_ && mask == marked_mask_) {
		return;
	}
	marked_ = index;
	marked_mask_ = mask;
	upload_source();
	dirty_ = true;
}

const std::uint32_t* Presenter::picture_colours()
{
	if (marked_) {
		marked_argb_ = marked_colours(argb_, *marked_);
		return marked_argb_.data();
	}
	return argb_.data();
}

const std::uint32_t* Presenter::exact_pixels()
{
	if (marked_ && marked_mask_ != nullptr && !marked_mask_->empty()) {
		marked_exact_ = shown_exact_pixels_;
		mark_pixels(
			marked_exact_.data(), exact_size_.width, exact_size_.height, marked_mask_->data(), shown_w_, shown_h_);
		return marked_exact_.data();
	}
	return shown_exact_pixels_.data();
}

// The picture into the renderer's texture, marked as asked.
void Presenter::upload_source()
{
	if (renderer_ == nullptr || shown_w_ == 0) {
		return;
	}
	if (shown_exact_) {
		if (texture_of(exact_size_.width, exact_size_.height)) {
			SDL_UpdateTexture(source_, nullptr, exact_pixels(), exact_size_.width * 4);
		}
		return;
	}
	const int w = shown_w_;
	const int h = shown_h_;
	if (!texture_of(w, h)) {
		return;
	}
	const std::uint32_t* colours = picture_colours();
	void* pixels = nullptr;
	int pitch = 0;
	if (SDL_LockTexture(source_, nullptr, &pixels, &pitch) == 0) {
		if (pitch == w * 4) {
			frontends::compose_pixels(
				shown_indices_.data(), static_cast<std::size_t>(w * h), colours, static_cast<Uint32*>(pixels));
		} else {
			for (int y = 0; y < h; ++y) {
				auto* row = reinterpret_cast<Uint32*>(static_cast<unsigned char*>(pixels) + y * pitch);
				frontends::compose_pixels(shown_indices_.data() + static_cast<std::ptrdiff_t>(y) * w,
					static_cast<std::size_t>(w), colours, row);
			}
		}
		SDL_UnlockTexture(source_);
	}
}

// Whether the window's surface takes 32-bit 0xXXRRGGBB pixels, which the scaler writes.
bool Presenter::surface_is_xrgb() const
{
	SDL_Surface* surface = SDL_GetWindowSurface(window_);
	return surface != nullptr && surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000
		&& surface->format->Gmask == 0x00FF00 && surface->format->Bmask == 0x0000FF;
}

void Presenter::keep(const machine::Frame& frame)
{
	if (shown_w_ != 0 && last_.same(frame)) {
		return;
	}
	last_.keep(frame);
	frontends::picture_of(frame, picture_);
	if (!picture_.indexed) {
		keep_exact(frame);
		return;
	}
	const int w = picture_.width;
	const int h = picture_.height;
	if (w != shown_w_ || h != shown_h_) {
		mode_changed(w, h);
	}
	shown_exact_ = false;
	std::swap(shown_indices_, picture_.indices);
	for (std::size_t i = 0; i < 256; ++i) {
		argb_[i] = machine::pack_opaque(picture_.colours[i]);
	}
	dirty_ = true;
	upload_source();
}

// A frame whose colours changed under the beam: drawn at the size that shows every dot,
// which the window scales to the same screen as the mode's own size.
void Presenter::keep_exact(const machine::Frame& frame)
{
	const machine::PictureSize size{picture_.width, picture_.height};
	if (shown_exact_ && size == exact_size_ && picture_.pixels == shown_exact_pixels_) {
		return;
	}
	if (frame.width() != shown_w_ || frame.height() != shown_h_) {
		mode_changed(frame.width(), frame.height());
	}
	shown_exact_ = true;
	exact_size_ = size;
	std::swap(shown_exact_pixels_, picture_.pixels);
	dirty_ = true;
	upload_source();
}

// The streaming texture at w x h; false if it cannot be made.
bool Presenter::texture_of(int w, int h)
{
	return fit_texture(
		renderer_, source_, texture_w_, texture_h_, w, h, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest);
}

void Presenter::mode_changed(int w, int h)
{
	destroy_textures();
	shown_w_ = w;
	shown_h_ = h;
	if (scale_ > 0 && !fullscreen_) {
		const Rect monitor = monitor_size(w, h, options_.square_pixels);
		resize_on_desktop(monitor.w * scale_of(w) + panel_w_, std::max(monitor.h * scale_of(w), panel_h_), panel_w_);
	}
}

void Presenter::destroy_textures()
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

void Presenter::set_picture_area(std::optional<Rect> area)
{
	if (area != area_) {
		area_ = area;
		dirty_ = true;
	}
}

Rect Presenter::output_size() const
{
	int w = 0;
	int h = 0;
	if (renderer_ != nullptr) {
		SDL_GetRendererOutputSize(renderer_, &w, &h);
	} else if (SDL_Surface* surface = SDL_GetWindowSurface(window_); surface != nullptr) {
		w = surface->w;
		h = surface->h;
	}
	return {0, 0, w, h};
}

// The picture's area within an output of output_w x output_h: the one set, kept inside the
// output, or the whole output.
Rect Presenter::area_in(int output_w, int output_h) const
{
	if (!area_) {
		return {0, 0, output_w, output_h};
	}
	const int x = std::clamp(area_->x, 0, output_w);
	const int y = std::clamp(area_->y, 0, output_h);
	return {x, y, std::clamp(area_->w, 0, output_w - x), std::clamp(area_->h, 0, output_h - y)};
}

// The side panel at the output's right edge, at the top; the picture's area what it leaves.
void Presenter::lay_out(int output_w, int output_h, Rect& area)
{
	if (panel_ == nullptr) {
		panel_rect_ = {};
		return;
	}
	const int w = std::min(panel_w_, output_w);
	panel_rect_ = {output_w - w, 0, w, std::min(panel_h_, output_h)};
	area.w = std::max(1, std::min(area.w, output_w - w - area.x));
}

void Presenter::present()
{
	if (shown_w_ == 0) {
		return;
	}
	if (renderer_ == nullptr) {
		present_on_surface();
	} else {
		present_with_renderer();
	}
}

void Presenter::present_with_renderer()
{
	int output_w = 0;
	int output_h = 0;
	SDL_GetRendererOutputSize(renderer_, &output_w, &output_h);
	Rect area = area_in(output_w, output_h);
	lay_out(output_w, output_h, area);
	const Placement placement = place_picture(
		area.w, area.h, shown_w_, shown_h_, options_.square_pixels, placement_scale(area.w, area.h));
	const SDL_Rect picture{
		area.x + placement.picture.x, area.y + placement.picture.y, placement.picture.w, placement.picture.h};
	last_picture_ = {picture.x, picture.y, picture.w, picture.h};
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
		fit_texture(renderer_, prescaled_, prescaled_w_, prescaled_h_, w, h, SDL_TEXTUREACCESS_TARGET,
			SDL_ScaleModeLinear);
		SDL_SetRenderTarget(renderer_, prescaled_);
		SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
		SDL_SetRenderTarget(renderer_, nullptr);
		SDL_RenderCopy(renderer_, prescaled_, nullptr, &picture);
	}
	if (panel_ != nullptr) {
		bool whole = panel_canvas_ != panel_buffer_.data();
		if (panel_texture_ == nullptr) {
			panel_texture_ = SDL_CreateTexture(
				renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, panel_w_, panel_h_);
			whole = true;
		}
		Rows rows = panel_->paint({panel_buffer_.data(), panel_w_}, whole);
		panel_canvas_ = panel_buffer_.data();
		if (whole) {
			rows = {0, panel_h_};
		}
		if (panel_texture_ != nullptr) {
			if (!rows.empty()) {
				const SDL_Rect changed{0, rows.first, panel_w_, rows.end - rows.first};
				SDL_UpdateTexture(panel_texture_, &changed,
					panel_buffer_.data() + static_cast<std::ptrdiff_t>(rows.first) * panel_w_, panel_w_ * 4);
			}
			const SDL_Rect source{0, 0, panel_rect_.w, panel_rect_.h};
			const SDL_Rect at{panel_rect_.x, panel_rect_.y, panel_rect_.w, panel_rect_.h};
			SDL_RenderCopy(renderer_, panel_texture_, &source, &at);
		}
	}
	draw_overlay_with_renderer();
	SDL_RenderPresent(renderer_);
	dirty_ = false;
}

// The software path: the picture scaled into the window's surface, bars only when the
// layout changed, and only the changed part handed to the display.
void Presenter::present_on_surface()
{
	SDL_Surface* surface = SDL_GetWindowSurface(window_);
	if (surface == nullptr) {
		return;
	}
	Rect area = area_in(surface->w, surface->h);
	lay_out(surface->w, surface->h, area);
	const Placement placement = place_picture(
		area.w, area.h, shown_w_, shown_h_, options_.square_pixels, placement_scale(area.w, area.h));
	const Rect p{area.x + placement.picture.x, area.y + placement.picture.y, placement.picture.w, placement.picture.h};
	// An overlay that changed may have covered the bars: they are drawn again too.
	const bool relayout = surface != last_surface_ || !(p == last_picture_) || !(panel_rect_ == last_panel_)
		|| std::exchange(overlay_changed_, false);
	// Only the panel changed (a frame that shows the same picture again): the picture stays.
	const bool picture = dirty_ || relayout;
	if (SDL_MUSTLOCK(surface)) {
		SDL_LockSurface(surface);
	}
	if (relayout) {
		SDL_FillRect(surface, nullptr, 0);
	}
	auto* origin = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(surface->pixels)
		+ static_cast<std::ptrdiff_t>(p.y) * surface->pitch) + p.x;
	if (picture && shown_exact_) {
		scaler_.configure(exact_size_.width, exact_size_.height, p.w, p.h);
		scaler_.scale(exact_pixels(), origin, surface->pitch / 4);
	} else if (picture) {
		scaler_.configure(shown_w_, shown_h_, p.w, p.h);
		scaler_.scale(shown_indices_.data(), picture_colours(), origin, surface->pitch / 4);
	}
	// The panel's rows to hand the display: all of it after a new layout, else those drawn
	// again. Where it fits whole it is drawn in the surface itself, else copied in from its
	// buffer as far as it shows.
	Rows panel_rows;
	if (panel_ != nullptr) {
		auto* place = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(surface->pixels)
			+ static_cast<std::ptrdiff_t>(panel_rect_.y) * surface->pitch) + panel_rect_.x;
		const bool fits = panel_rect_.w == panel_w_ && panel_rect_.h == panel_h_;
		const std::uint32_t* canvas = fits ? place : panel_buffer_.data();
		const bool whole = relayout || panel_canvas_ != canvas;
		panel_rows = panel_->paint({fits ? place : panel_buffer_.data(), fits ? surface->pitch / 4 : panel_w_}, whole);
		panel_canvas_ = canvas;
		if (whole) {
			panel_rows = {0, panel_h_};
		}
		panel_rows.end = std::min(panel_rows.end, panel_rect_.h);
		for (int y = panel_rows.first; !fits && y < panel_rows.end; ++y) {
			std::memcpy(place + static_cast<std::ptrdiff_t>(y) * (surface->pitch / 4),
				panel_buffer_.data() + static_cast<std::ptrdiff_t>(y) * panel_w_,
				static_cast<std::size_t>(panel_rect_.w) * 4);
		}
	}
	const int panel_first = panel_rows.first;
	const int panel_end = std::max(panel_rows.first, panel_rows.end);
	const bool overlay = picture && !(notice_.empty() && help_.empty());
	if (overlay) {
		last_picture_ = p;
		draw_overlay_on_surface(surface);
	}
	if (SDL_MUSTLOCK(surface)) {
		SDL_UnlockSurface(surface);
	}
	if (relayout || overlay) {
		SDL_UpdateWindowSurface(window_);
	} else {
		const SDL_Rect changed[2]
			= {{p.x, p.y, p.w, p.h}, {panel_rect_.x, panel_rect_.y + panel_first, panel_rect_.w, panel_end - panel_first}};
		const bool panel = panel_first < panel_end;
		SDL_UpdateWindowSurfaceRects(window_, picture ? changed : changed + 1, (picture ? 1 : 0) + (panel ? 1 : 0));
	}
	last_surface_ = surface;
	last_picture_ = p;
	last_panel_ = panel_rect_;
	dirty_ = false;
}

void Presenter::set_overlay(OverlayImage notice, OverlayImage help)
{
	if (notice == notice_ && help == help_) {
		return;
	}
	if (!(notice == notice_) && notice_texture_ != nullptr) {
		SDL_DestroyTexture(notice_texture_);
		notice_texture_ = nullptr;
	}
	if (!(help == help_) && help_texture_ != nullptr) {
		SDL_DestroyTexture(help_texture_);
		help_texture_ = nullptr;
	}
	notice_ = std::move(notice);
	help_ = std::move(help);
	overlay_changed_ = true;
	dirty_ = true;
}

int Presenter::overlay_scale() const
{
	const Rect output = output_size();
	return std::max(1, std::min(output.w / 960, output.h / 720));
}

// What the overlay may cover: the output but the side panel.
Rect Presenter::overlay_area() const
{
	Rect area = output_size();
	if (panel_ != nullptr) {
		area.w = std::max(0, area.w - panel_w_);
	}
	return area;
}

int Presenter::overlay_columns() const
{
	return std::max(16, overlay_area().w / (8 * overlay_scale()) - 3);
}

// The notice at the picture's bottom left, kept inside the overlay's area.
Rect Presenter::notice_rect() const
{
	const Rect area = overlay_area();
	const int margin = 8 * overlay_scale();
	const int x = std::clamp(last_picture_.x + margin, 0, std::max(0, area.w - notice_.w));
	const int y = std::clamp(last_picture_.y + last_picture_.h - notice_.h - margin, 0, std::max(0, area.h - notice_.h));
	return {x, y, notice_.w, notice_.h};
}

// The help at the picture's centre, kept inside the overlay's area.
Rect Presenter::help_rect() const
{
	const Rect area = overlay_area();
	const int x = std::clamp(last_picture_.x + (last_picture_.w - help_.w) / 2, 0, std::max(0, area.w - help_.w));
	const int y = std::clamp(last_picture_.y + (last_picture_.h - help_.h) / 2, 0, std::max(0, area.h - help_.h));
	return {x, y, help_.w, help_.h};
}

void Presenter::draw_overlay_with_renderer()
{
	const auto draw = [this](const OverlayImage& image, SDL_Texture*& texture, const Rect& at) {
		if (image.empty()) {
			return;
		}
		if (texture == nullptr) {
			texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.w, image.h);
			if (texture == nullptr) {
				return;
			}
			SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
			SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.w * 4);
		}
		const SDL_Rect where{at.x, at.y, at.w, at.h};
		SDL_RenderCopy(renderer_, texture, nullptr, &where);
	};
	draw(help_, help_texture_, help_rect());
	draw(notice_, notice_texture_, notice_rect());
}

void Presenter::draw_overlay_on_surface(SDL_Surface* surface)
{
	auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
	const int pitch = surface->pitch / 4;
	if (!help_.empty()) {
		const Rect at = help_rect();
		blend_over(help_, pixels, pitch, surface->w, surface->h, at.x, at.y);
	}
	if (!notice_.empty()) {
		const Rect at = notice_rect();
		blend_over(notice_, pixels, pitch, surface->w, surface->h, at.x, at.y);
	}
}

void Presenter::set_title(const std::string& title)
{
	if (!display_gone_ && window_ != nullptr) {
		SDL_SetWindowTitle(window_, title.c_str());
	}
}

} // namespace window
