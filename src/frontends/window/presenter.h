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

#include "frontends/picture/frame_picture.h"
#include "frontends/picture/last_picture.h"
#include "frontends/window/inspector_panel.h"
#include "frontends/window/overlay.h"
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
	// The display named could not be reached: the reason open gave is the whole story.
	bool display_unreachable() const { return display_unreachable_; }

	// Takes the frame's picture in, if it differs from the last one.
	void keep(const machine::Frame& frame);

	// Something to draw: a new picture, or the window exposed or changed.
	bool dirty() const { return dirty_ || (panel_ != nullptr && panel_->changed()); }
	void mark_dirty() { dirty_ = true; }

	// Draws the picture, placed in the picture's area of the window, and shows it.
	void present();

	// Where in the window the picture goes, in the renderer's pixels, leaving the rest for
	// other things; unset: the whole window.
	void set_picture_area(std::optional<Rect> area);
	// The window's drawable size, in the renderer's (or the surface's) pixels.
	Rect output_size() const;

	void toggle_fullscreen() { set_fullscreen(!fullscreen_); }

	// A panel of its own at the window's right edge, beside the picture (the inspector's),
	// width x height pixels that painter draws at each present where they changed; nullptr
	// for none. The window grows or shrinks by its width, so that the picture keeps its size
	// (in fullscreen the picture makes room instead).
	void set_side_panel(PanelPainter* painter, int width, int height);
	// Where the picture and the side panel were last placed, in the output's pixels.
	Rect picture_rect() const { return last_picture_; }
	Rect side_panel_rect() const { return panel_rect_; }
	// A point of the window (its own coordinates) in the output's pixels.
	Rect to_output(int x, int y) const;

	// Marks every pixel of one register in the picture (what the inspector points at): its
	// pixels white, the rest dimmed. mask: the picture's pixels of that register (at the
	// mode's size), for a frame whose colours changed under the beam. Nothing: unmarked.
	void set_marked(std::optional<std::uint8_t> index, const std::vector<std::uint8_t>* mask);

	void set_title(const std::string& title);

	// Text over the picture: notice at its bottom left, help at its centre; either empty for
	// none. Shown only in the window, never in what is saved of a frame.
	void set_overlay(OverlayImage notice, OverlayImage help);
	// The scale the overlay's text is drawn at, for the output's size.
	int overlay_scale() const;
	// How many characters of that text a line of the overlay holds.
	int overlay_columns() const;

	// The display went away under the window: nothing may touch it any more.
	void lose_display() { display_gone_ = true; }

private:
	void choose_scale();
	void resize_on_desktop(int w, int h, int panel_w);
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
	// The panel's place in an output, and what it leaves the picture.
	void lay_out(int output_w, int output_h, Rect& area);
	void upload_source();
	void draw_overlay_with_renderer();
	void draw_overlay_on_surface(SDL_Surface* surface);
	Rect overlay_area() const;
	Rect notice_rect() const;
	Rect help_rect() const;
	const std::uint32_t* picture_colours();
	const std::uint32_t* exact_pixels();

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
	int scale_ = 0;      // --scale as it fits the desktop: the graphics picture's
	int text_scale_ = 0; // the text screen's, as large as fits up to scale_
	int scale_of(int source_w) const;
	bool fullscreen_ = false;
	bool window_manager_ = true;
	Rect windowed_; // where the window was before fullscreen without a window manager
	std::optional<Rect> moved_from_; // where the window was before it moved to make room for the panel
	std::optional<Rect> area_;
	// A frame whose colours changed under the beam is shown from these instead of indices.
	bool shown_exact_ = false;
	machine::PictureSize exact_size_;
	std::vector<std::uint32_t> shown_exact_pixels_;
	// The picture of the frame coming in (frontends/picture/frame_picture.h).
	frontends::FramePicture picture_;
	frontends::LastPicture last_;
	std::vector<std::uint8_t> shown_indices_;
	std::array<std::uint32_t, 256> argb_{};
	SharpScaler scaler_;
	SDL_Surface* last_surface_ = nullptr;
	Rect last_picture_;
	bool dirty_ = false;
	bool display_gone_ = false;
	bool display_unreachable_ = false;
	// The side panel: drawn straight into the window's surface where it fits whole, else into
	// a buffer of its own (and a texture, with a GPU); what it was last drawn on.
	PanelPainter* panel_ = nullptr;
	int panel_w_ = 0;
	int panel_h_ = 0;
	std::vector<std::uint32_t> panel_buffer_;
	const std::uint32_t* panel_canvas_ = nullptr;
	Rect panel_rect_;
	Rect last_panel_;
	SDL_Texture* panel_texture_ = nullptr;
	// The register marked in the picture.
	std::optional<std::uint8_t> marked_;
	const std::vector<std::uint8_t>* marked_mask_ = nullptr;
	std::array<std::uint32_t, 256> marked_argb_{};
	std::vector<std::uint32_t> marked_exact_;
	// The overlay, and its textures with a GPU (made again when it changes).
	OverlayImage notice_;
	OverlayImage help_;
	SDL_Texture* notice_texture_ = nullptr;
	SDL_Texture* help_texture_ = nullptr;
	bool overlay_changed_ = false;
};

} // namespace window
