#pragma once
// What shows the PC's picture in the desktop window: the SDL window and its renderer (with a
// GPU) or its own surface (without one, scaled here by the sharp scaler), the frames taken in
// as they come and drawn at the window's size, fullscreen with or without a window manager,
// --scale as it fits the desktop, and the title.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/common/last_picture.h"
#include "frontends/window/placement.h"
#include "frontends/window/scaler.h"
#include "frontends/window/window.h"
#include "machine/vga/frame.h"

namespace window {

class Presenter {
public:
	explicit Presenter(const Options& options) : options_(options) {}
	~Presenter();
	Presenter(const Presenter&) = delete;
	Presenter& operator=(const Presenter&) = delete;

	// Starts SDL's video and opens the window. Empty, or why no window could be opened.
	std::string open();

	// Takes the frame's picture in, if it differs from the last one.
	void keep(const machine::Frame& frame);

	// Something to draw: a new picture, or the window exposed or changed.
	bool dirty() const { return dirty_; }
	void mark_dirty() { dirty_ = true; }

	// Draws the picture, placed in the picture's area of the window, and shows it.
	void present();

	// Where in the window the picture goes, in the renderer's pixels, leaving the rest for
	// other things; unset: the whole window.
	void set_picture_area(std::optional<Rect> area);
	// The window's drawable size, in the renderer's (or the surface's) pixels.
	Rect output_size() const;

	void toggle_fullscreen() { set_fullscreen(!fullscreen_); }

	void set_title(const std::string& title);

	// The display went away under the window: nothing may touch it any more.
	void lose_display() { display_gone_ = true; }

private:
	void choose_scale();
	void set_fullscreen(bool on);
	int placement_scale(int output_w, int output_h) const;
	Rect initial_size() const;
	bool surface_is_xrgb() const;
	void keep_exact(const machine::Frame& frame);
	bool texture_of(int w, int h);
	void mode_changed(int w, int h);
	void destroy_textures();
	Rect area_in(int output_w, int output_h) const;
	void present_with_renderer();
	void present_on_surface();

	const Options& options_;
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
	std::optional<Rect> area_;
	// A frame whose colours changed under the beam is shown from these instead of indices.
	bool shown_exact_ = false;
	machine::PictureSize exact_size_;
	std::vector<std::uint32_t> exact_;
	std::vector<std::uint32_t> shown_exact_pixels_;
	frontends::LastPicture last_;
	std::vector<std::uint8_t> shown_indices_;
	std::array<std::uint32_t, 256> argb_{};
	SharpScaler scaler_;
	SDL_Surface* last_surface_ = nullptr;
	Rect last_picture_;
	bool dirty_ = false;
	bool display_gone_ = false;
};

} // namespace window
