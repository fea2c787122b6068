#pragma once
// One displayed frame, as the VGA sent it to the monitor, handed over at the start of
// vertical sync. With beam timing a frame shows video memory and the DAC as the beam met
// them: it carries the registers at its first visible dot and the writes made while it was
// scanned, and, when video memory changed under the beam, the indices the beam read on every
// scanline (a frame with neither shows one set of indices in one set of 256 colours); a mode
// set while it was scanned blanks it from there on. With frame timing video memory and the
// DAC as they stand at the start of vertical sync show in the whole frame.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "machine/clock.h"
#include "machine/vga/journal.h"
#include "machine/vga/video_journal.h"
#include "machine/vga/vga.h"

namespace machine {

// Six-bit DAC level to eight bits, round(v * 255 / 63).
constexpr std::uint8_t expand_level(std::uint8_t level)
{
	return static_cast<std::uint8_t>((level * 255 + 31) / 63);
}

struct Frame {
	std::uint64_t number = 0;
	Ticks time = 0;
	VideoMode mode = VideoMode::Text;

	// The DAC at the frame's first visible dot, levels expanded to eight bits, and the pixel
	// mask; then the writes that show in the frame, in time order (valid only while the front
	// end handles the frame).
	std::array<Rgb, 256> colours{};
	std::uint8_t pixel_mask = 0xFF;
	std::span<const DacChange> changes;
	// How the machine that composed it times the DAC: in beam timing any frame may carry
	// changes, and a picture meant to hold every frame exactly holds every dot.
	DacTiming timing = DacTiming::Frame;

	// Mode 13h: 320 x 200 indices as stored (the mask is not yet applied); in a frame whose
	// memory changed under the beam, as the beam read them last. Valid only while the front
	// end handles the frame.
	const std::uint8_t* pixels = nullptr;
	// A frame whose video memory changed under the beam: the indices the beam read, one row
	// per scanline, before the pixel mask (mode 13h: 320 x 400; text: the 720 x 400 dots). Null
	// otherwise. Valid only while the front end handles the frame.
	const std::uint8_t* scanlines = nullptr;
	// Ticks after the first visible dot from which the frame is black: a mode set was made
	// while it was drawn. NeverBlank otherwise.
	Ticks blank_from = NeverBlank;

	// Text mode: the cells, and the cursor where the display shows it.
	const TextCells* cells = nullptr;
	Cursor cursor;
	bool cursor_shown = false; // the cursor blinks: 16 frames on, 16 off
	bool blink_shown = false;  // characters with attribute bit 7: 32 frames on, 32 off

	// The mode's picture: 320 x 200 pixels or 720 x 400 text dots.
	int width() const { return mode == VideoMode::Text ? TextColumns * CellWidth : GraphicsWidth; }
	int height() const { return mode == VideoMode::Text ? TextRows * CellHeight : GraphicsHeight; }
	// One set of indices in one set of 256 colours shows the whole frame: its indices and
	// colours are exact.
	bool one_palette() const { return changes.empty() && scanlines == nullptr && blank_from == NeverBlank; }
};

// The frame of the DAC as it stands now (frame timing, or a frame with no writes).
Frame compose_frame(const Vga& vga, std::uint64_t number, Ticks time);
// The frame as the beam showed it: the journal's registers and writes, if it has any.
Frame compose_frame(const Vga& vga, const DacJournal& journal, std::uint64_t number, Ticks time);
// The frame as the beam showed it, video memory and mode set included.
Frame compose_frame(const Vga& vga, const DacJournal& journal, VideoJournal& video, std::uint64_t number, Ticks time);

// The frame as width() x height() DAC indices, pixel mask applied; for the text screen, the
// 9 x 16 cells drawn with the VGA font (the ninth column repeats the eighth for the line
// graphics C0h-DFh, and is blank otherwise). Its colours are those of the frame's first
// visible dot.
void render_indices(const Frame& frame, std::uint8_t* out);

// Scanline y (0-15) of the text cell at row, column holding word: its nine dots as DAC
// indices, mask applied.
void render_cell_line(std::uint16_t word, int row, int column, int y, const Cursor& cursor, bool cursor_shown,
	bool blink_shown, std::uint8_t mask, std::uint8_t* out);

struct PictureSize {
	int width = 0;
	int height = 0;
	friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The smallest picture that shows every dot as the beam drew it, decided by the colours
// the dots show: the mode's own size when one set of colours shows the frame; in mode 13h
// 400 scanlines when the two scanlines of some line differ, 640 dots across when the two
// dots of some pixel differ. Text frames are 720 x 400.
PictureSize exact_size(const Frame& frame);

// The frame drawn at exact_size(frame) into out (resized to it), as render_picture draws it;
// the size. Cheaper than the two apart.
PictureSize render_exact(const Frame& frame, std::vector<std::uint32_t>& out);

// The frame as width x height colours, 0xFFRRGGBB: each pixel the colour of the dot under its
// centre (of 640 or 720 dots by 400 scanlines), as the beam drew it. At exact_size(frame),
// or at any size that holds every dot and scanline, it is exact.
void render_picture(const Frame& frame, int width, int height, std::uint32_t* out);

// What the beam reads to draw a frame: the indices (mode 13h's 320 x 200 pixels, or 320 x
// 400 with per_scanline, one row for each scanline; text mode's 720 x 400 dots as
// render_indices draws them with the pixel mask FFh), the registers and pixel mask at the
// first dot, the writes it met, and where the screen went blank.
struct Scan {
	VideoMode mode = VideoMode::Graphics;
	const std::uint8_t* indices = nullptr;
	const std::array<Rgb, 256>* colours = nullptr;
	std::uint8_t pixel_mask = 0xFF;
	std::span<const DacChange> changes;
	bool per_scanline = false;
	Ticks blank_from = NeverBlank;
};

// As render_picture, from what the beam reads.
void render_scan(const Scan& scan, int width, int height, std::uint32_t* out);

// The frame's colours as the beam meets them, asked for at positions in the order the beam
// draws them.
class BeamColours {
public:
	explicit BeamColours(const Frame& frame);
	~BeamColours();
	BeamColours(const BeamColours&) = delete;
	BeamColours& operator=(const BeamColours&) = delete;

	// What each of the 256 indices shows at dot of scanline line, the pixel mask applied, as
	// 0xFFRRGGBB; positions must not go back.
	const std::uint32_t* at(int line, int dot);

private:
	struct State;
	const Frame& frame_;
	std::unique_ptr<State> state_;
};

constexpr std::uint32_t pack_opaque(const Rgb& c)
{
	return 0xFF000000u | static_cast<std::uint32_t>(c.red) << 16 | static_cast<std::uint32_t>(c.green) << 8 | c.blue;
}

constexpr Rgb unpack(std::uint32_t c)
{
	return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
}

} // namespace machine
