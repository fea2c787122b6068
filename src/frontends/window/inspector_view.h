#pragma once
// The window's inspector: whether it is shown, the frame it inspects (kept, so that the mouse
// can point at it while the next one is awaited or the run is paused), what the mouse points
// at, and the panel drawn from them. The window hands it every frame and the mouse's place in
// the picture or in the panel; it draws the panel beside the picture and marks the picture.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/picture/frame_copy.h"
#include "frontends/picture/inspector.h"
#include "frontends/window/inspector_panel.h"

namespace window {

class InspectorView : public PanelPainter {
public:
	explicit InspectorView(bool shown) : shown_(shown) {}

	bool shown() const { return shown_; }
	void toggle();

	// Watches the machine's DAC writes, for the registers written since the frame before.
	frontends::WriteWatch& watch() { return watch_; }

	// Every frame handed to the window, with where the run is ("frame 312  4.457 s").
	void frame(const machine::Frame& frame, std::string position);
	// Where the run is changed without a new frame (a pause began or ended).
	void set_position(std::string position);

	// The mouse: on pixel x, y of the mode's picture (320 x 200, or text dots 720 x 400), on
	// pixel x, y of the panel, or on neither.
	void point_at_picture(int x, int y);
	void point_at_panel(int x, int y);
	void point_away();

	// What the panel shows.
	const PanelView& view() const { return view_; }

	// Whether the panel has changed since it was last drawn.
	bool changed() const override { return changed_; }
	// Draws the panel onto out (whole, or where it changed): the rows drawn in.
	Rows paint(Canvas out, bool whole) override;

	// The register whose pixels the picture marks (one pointed at in the grid), while shown.
	std::optional<std::uint8_t> marked_in_picture() const;
	// Those pixels, 1 where the picture shows the marked register, at the mode's size.
	const std::vector<std::uint8_t>& marked_pixels();

private:
	void refresh_pointed();

	bool shown_;
	frontends::WriteWatch watch_;
	// The last frame whose indices differed from the one before: what the mouse points at.
	std::optional<frontends::FrameCopy> kept_;
	frontends::Inspection inspection_;
	std::string position_;
	std::optional<std::pair<int, int>> pointer_in_picture_;
	PanelView view_;
	bool changed_ = true;
	// What the panel was last drawn from; nothing when it must be drawn whole.
	std::optional<PanelView> drawn_;
	frontends::Inspection drawn_inspection_;
	std::vector<std::uint8_t> marked_pixels_;
	std::optional<std::uint8_t> marked_for_;
};

} // namespace window
