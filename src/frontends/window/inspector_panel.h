#pragma once
// The inspector's panel beside the window's picture, drawn into a buffer of its own pixels:
// the frame's 256 DAC registers as a 16 x 16 grid in the colours the frame used, with marks
// for the registers written since the frame before, the register an upload in flight had
// reached and the register pointed at; above it where the run is and the pixel mask when it
// is not FFh; below it what the pointer is on. Text in the VGA's own 8 x 16 font. Pure: the
// window scales the buffer to the screen and asks what a point of it is.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "frontends/picture/inspector.h"
#include "frontends/window/placement.h"

namespace window {

constexpr int PanelWidth = 304;
constexpr int PanelHeight = 400;

// One register's place in the grid: a square of CellSize pixels whose outer ring carries the
// marks around it and whose inside shows its colour (the top half as the frame's first dot
// met it, the bottom half as its last did, when they differ).
constexpr int CellSize = 16;
constexpr int GridLeft = 32;
constexpr int GridTop = 64;

struct PanelView {
	const frontends::Inspection* inspection = nullptr;
	std::string position; // where the run is, e.g. "frame 312  4.457 s  paused"
	// What the pointer is on: a pixel (or text dot) of the picture, or a register of the grid.
	std::optional<frontends::PointedPixel> pixel;
	std::optional<std::uint8_t> pointed_register;
};

// Background, text and marks.
constexpr std::uint32_t PanelBackground = 0xFF202020;
constexpr std::uint32_t PanelText = 0xFFC8C8C8;
constexpr std::uint32_t MarkPointed = 0xFFFFFFFF;
constexpr std::uint32_t MarkUpload = 0xFFFFD000;

// Where the panel is drawn: PanelWidth x PanelHeight pixels of 0xFFRRGGBB, pitch pixels
// from one row to the next (a buffer of its own, or the panel's place in a window's surface).
struct Canvas {
	std::uint32_t* pixels = nullptr;
	int pitch = PanelWidth;
};

// Draws the panel whole.
void draw_panel(const PanelView& view, Canvas out);
inline void draw_panel(const PanelView& view, std::uint32_t* out) { draw_panel(view, Canvas{out, PanelWidth}); }

// Rows first .. end - 1 of the panel; empty when first == end.
struct Rows {
	int first = 0;
	int end = 0;
	bool empty() const { return first >= end; }
};
// Draws again, into out that holds the panel as drawn for before, only the lines and cells
// that differ for view: a frame changes a few of them. The rows it drew in.
Rows redraw_panel(const PanelView& view, const PanelView& before, Canvas out);
inline Rows redraw_panel(const PanelView& view, const PanelView& before, std::uint32_t* out)
{
	return redraw_panel(view, before, Canvas{out, PanelWidth});
}

// What draws a panel where the window asks: whole onto a canvas it has not drawn on (or
// whose pixels were lost), else only what changed since it last drew.
class PanelPainter {
public:
	virtual ~PanelPainter() = default;
	// Whether there is anything to draw again.
	virtual bool changed() const = 0;
	// Draws onto out; whole: out holds nothing of the panel. The rows drawn in.
	virtual Rows paint(Canvas out, bool whole) = 0;
};

// The register whose cell holds panel pixel x, y; nothing between and around the cells.
std::optional<std::uint8_t> register_at(int x, int y);
// Register index's cell in the panel.
Rect cell_of(std::uint8_t index);

// The register the pointer marks: the one pointed at in the grid, else the one behind the
// pixel pointed at.
std::optional<std::uint8_t> marked_register(const PanelView& view);

// Colours (0xAARRGGBB, by index) that mark every pixel of register index in a picture: its
// pixels white, every other one dimmed to a quarter of its colour.
std::array<std::uint32_t, 256> marked_colours(const std::array<std::uint32_t, 256>& argb, std::uint8_t index);
// The same over a picture of colours: pixels where mask is 1 white, the others dimmed. The
// picture may be a whole multiple of the mask's size in each direction.
void mark_pixels(std::uint32_t* pixels, int width, int height, const std::uint8_t* mask, int mask_w, int mask_h);

// Writes text (code page 437 bytes) in the VGA font with its top-left at x, y, clipped to the
// panel; each character 8 x 16.
void draw_text(Canvas out, int x, int y, std::string_view text, std::uint32_t colour);

} // namespace window
