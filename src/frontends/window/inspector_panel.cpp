/*
 * Draws the inspector's panel into a pixel buffer, and recolours a picture to bring out one
 * register. draw_panel() paints the whole panel from a PanelView; redraw_panel() works out the
 * text lines and cell looks of the new view and of the one drawn before, and paints where they
 * differ. Both share the same line and cell routines, so they give the same pixels as long as the
 * buffer still holds the earlier view. No state is kept between calls: the caller holds the
 * earlier view and the buffer.
 */
#include "frontends/window/inspector_panel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "machine/vga/font.h"

namespace window {

namespace {

constexpr int Margin = 8;
constexpr int LineHeight = 16;
// Text lines: two above the grid, four below it.
constexpr int HeaderTop = Margin;
// 64 + 256 + 8 = 328, so the four lines below the grid end at 392, inside the panel's 400 rows.
constexpr int InfoTop = GridTop + 16 * CellSize + Margin;

void fill(Canvas out, int x, int y, int w, int h, std::uint32_t colour)
{
	// Rows outside the panel are cut off: y 395 with h 16 fills rows 395 to 399.
	for (int row = std::max(0, y); row < std::min(PanelHeight, y + h); ++row) {
		std::uint32_t* line = out.pixels + static_cast<std::ptrdiff_t>(row) * out.pitch;
		std::fill(line + std::max(0, x), line + std::min(PanelWidth, x + w), colour);
	}
}

// A one-pixel ring just inside rectangle x, y, w, h.
void ring(Canvas out, int x, int y, int w, int h, std::uint32_t colour)
{
	fill(out, x, y, w, 1, colour);
	fill(out, x, y + h - 1, w, 1, colour);
	fill(out, x, y, 1, h, colour);
	fill(out, x + w - 1, y, 1, h, colour);
}

// Black on a light colour, white on a dark one.
std::uint32_t contrasting(const machine::Rgb& c)
{
	// The weights sum to 1000, which is why the threshold is scaled by 1000 and no division is
	// needed. Full green gives 587 * 255 = 149685, above 128000, so black; full red gives 76245,
	// so white.
	const int luma = 299 * c.red + 587 * c.green + 114 * c.blue;
	return luma > 128 * 1000 ? 0xFF000000 : 0xFFFFFFFF;
}

std::string format(const char* pattern, auto... values)
{
	char text[128];
	// Longer text is cut to 127 characters and still ends in a null.
	std::snprintf(text, sizeof text, pattern, values...);
	return text;
}

std::string levels(const machine::Rgb& c)
{
	return format("%d %d %d", int{c.red}, int{c.green}, int{c.blue});
}

std::string colour_line(const machine::Rgb& eight_bit)
{
	const machine::Rgb six{frontends::six_bit_level(eight_bit.red), frontends::six_bit_level(eight_bit.green),
		frontends::six_bit_level(eight_bit.blue)};
	return "6-bit " + levels(six) + "  8-bit " + levels(eight_bit);
}

std::string register_name(std::uint8_t index)
{
	return format("register %d (%02Xh)", int{index}, int{index});
}

// The six lines of text: two above the grid, four below it.
using Lines = std::array<std::string, 6>;
constexpr int LineTops[6] = {HeaderTop, HeaderTop + LineHeight, InfoTop, InfoTop + LineHeight,
	InfoTop + 2 * LineHeight, InfoTop + 3 * LineHeight};

// Needs a view with an inspection. A line with nothing to say stays empty, and redraw_panel()
// relies on that to wipe what the line held before.
Lines lines_of(const PanelView& view)
{
	Lines lines;
	const frontends::Inspection& seen = *view.inspection;
	lines[0] = view.position;
	int written = 0;
	for (const frontends::InspectedRegister& reg : seen.registers) {
		written += reg.written ? 1 : 0;
	}
	lines[1] = format("%s  written %d", seen.mode == machine::VideoMode::Graphics ? "13h" : "03h", written);
	if (seen.upload_reached) {
		lines[1] += format("  upload at %d", int{*seen.upload_reached});
	}
	if (seen.pixel_mask) {
		lines[1] += format("  mask %02Xh", int{*seen.pixel_mask});
	}
	std::string* info = &lines[2];
	// The register comes before the pixel, in the same order as marked_register(), so text and
	// ring speak of the same register.
	if (view.pointed_register) {
		const std::uint8_t index = *view.pointed_register;
		const frontends::InspectedRegister& reg = seen.registers[index];
		info[0] = register_name(index);
		info[1] = colour_line(reg.first);
		if (!(reg.last == reg.first)) {
			info[2] = "then " + colour_line(reg.last);
		}
		if (reg.written) {
			info[3] = "written since the frame before";
		}
	} else if (view.pixel) {
		const frontends::PointedPixel& p = *view.pixel;
		if (p.text) {
			info[0] = format("x %d  y %d  row %d  column %d", p.x, p.y, p.row, p.column);
			// The character is added on its own, not through format(), whose result ends at the
			// first null and would lose the rest for character 00h.
			info[1] = format("char %02Xh '", int{p.character}) + std::string(1, static_cast<char>(p.character))
				+ format("'  attribute %02Xh", int{p.attribute});
			info[2] = std::string(p.foreground ? "foreground " : "background ") + register_name(p.index);
			info[3] = colour_line(p.colour);
		} else {
			info[0] = format("x %d  y %d  ", p.x, p.y) + register_name(p.index);
			info[1] = colour_line(p.colour);
		}
	} else {
		info[0] = "point at the picture or a register";
	}
	return lines;
}

// Line line of text; clear: how many characters of it to clear first (what the line held).
void draw_line(const std::string& text, int line, Canvas out, std::size_t clear)
{
	// draw_text() sets only the dots of the glyphs, so old text would show through unless its 8
	// pixels per character are filled first.
	fill(out, Margin, LineTops[line], static_cast<int>(clear) * 8, LineHeight, PanelBackground);
	draw_text(out, Margin, LineTops[line], text, PanelText);
}

// The grid's labels: the low digit of the index across, the high digit down.
void draw_labels(Canvas out)
{
	for (int i = 0; i < 16; ++i) {
		const char digit[2] = {"0123456789ABCDEF"[i], 0};
		// The 4 pixels centre an 8-pixel digit over a 16-pixel cell.
		draw_text(out, GridLeft + i * CellSize + 4, GridTop - LineHeight, digit, PanelText);
		const char row[3] = {"0123456789ABCDEF"[i], '0', 0};
		draw_text(out, Margin, GridTop + i * CellSize, row, PanelText);
	}
}

// What a cell shows: its register's colours, whether it was written, and its ring.
struct CellLook {
	machine::Rgb first;
	machine::Rgb last;
	bool written = false;
	// The panel's own background, so a cell without a mark shows a plain gap around its colour.
	std::uint32_t ring = PanelBackground;
	friend bool operator==(const CellLook&, const CellLook&) = default;
};

CellLook look_of(const PanelView& view, std::uint8_t index, std::optional<std::uint8_t> marked)
{
	const frontends::InspectedRegister& reg = view.inspection->registers[index];
	CellLook look{reg.first, reg.last, reg.written};
	if (view.inspection->upload_reached && *view.inspection->upload_reached == index) {
		look.ring = MarkUpload;
	}
	// Tested last, so the pointer's ring replaces the upload's when both fall on one register.
	if (marked && *marked == index) {
		look.ring = MarkPointed;
	}
	return look;
}

void draw_cell(const CellLook& look, std::uint8_t index, Canvas out)
{
	// Every cell lies inside the panel: drawn row by row, without clipping.
	const Rect cell = cell_of(index);
	const int inside = CellSize - 2;
	// Of the 14 rows inside the ring, all show the first colour when the register did not change;
	// otherwise 7 show the first and 7 the last.
	const int top = look.first == look.last ? inside : inside / 2;
	const std::uint32_t first = machine::pack_opaque(look.first);
	const std::uint32_t last = machine::pack_opaque(look.last);
	// One row of each kind, copied down the cell.
	std::array<std::uint32_t, CellSize> edge;
	std::array<std::uint32_t, CellSize> upper;
	std::array<std::uint32_t, CellSize> lower;
	edge.fill(look.ring);
	upper.fill(first);
	lower.fill(last);
	// The end pixels carry the ring's colour, so copying these rows down the cell draws its left
	// and right sides as well.
	upper[0] = upper[CellSize - 1] = lower[0] = lower[CellSize - 1] = look.ring;
	std::uint32_t* row = out.pixels + static_cast<std::ptrdiff_t>(cell.y) * out.pitch + cell.x;
	std::memcpy(row, edge.data(), sizeof edge);
	// One edge row, 14 inside rows and one edge row make up the 16 of CellSize.
	for (int y = 0; y < inside; ++y) {
		row += out.pitch;
		std::memcpy(row, y < top ? upper.data() : lower.data(), sizeof upper);
	}
	row += out.pitch;
	std::memcpy(row, edge.data(), sizeof edge);
	if (look.written) {
		// A dot in the top-left corner.
		fill(out, cell.x + 1, cell.y + 1, 3, 3, contrasting(look.first));
	}
	// A black ring within the white one keeps the mark visible on a white register. Drawn after
	// the dot, it covers the dot's top row and left column and leaves 2 x 2 of its pixels.
	if (look.ring == MarkPointed) {
		ring(out, cell.x + 1, cell.y + 1, CellSize - 2, CellSize - 2, 0xFF000000);
	}
}

} // namespace

Rect cell_of(std::uint8_t index)
{
	// Register 25h is 37: column 5, row 2, so its cell starts at x 32 + 80 = 112, y 64 + 32 = 96.
	return {GridLeft + (index % 16) * CellSize, GridTop + (index / 16) * CellSize, CellSize, CellSize};
}

std::optional<std::uint8_t> register_at(int x, int y)
{
	// Points left of or above the grid must go before the division, which rounds towards zero: x
	// 31 would otherwise count as column 0.
	if (x < GridLeft || y < GridTop || x >= GridLeft + 16 * CellSize || y >= GridTop + 16 * CellSize) {
		return std::nullopt;
	}
	// The inverse of cell_of(): x 120, y 100 gives 36 / 16 * 16 + 88 / 16 = 32 + 5 = 37.
	return static_cast<std::uint8_t>((y - GridTop) / CellSize * 16 + (x - GridLeft) / CellSize);
}

std::optional<std::uint8_t> marked_register(const PanelView& view)
{
	if (view.pointed_register) {
		return view.pointed_register;
	}
	if (view.pixel) {
		return view.pixel->index;
	}
	return std::nullopt;
}

void draw_text(Canvas out, int x, int y, std::string_view text, std::uint32_t colour)
{
	// The glyph rows that fall inside the panel: y -5 starts at glyph row 5, y 390 stops before
	// row 10.
	const int first_row = std::max(0, -y);
	const int end_row = std::min(16, PanelHeight - y);
	for (const char c : text) {
		if (x >= PanelWidth) {
			break;
		}
		// The cast keeps bytes from 80h up from becoming negative indices where char is signed.
		const auto& glyph = machine::vga_font_8x16[static_cast<unsigned char>(c)];
		for (int row = first_row; row < end_row; ++row) {
			const unsigned bits = glyph[row];
			if (bits == 0) {
				continue;
			}
			std::uint32_t* line = out.pixels + static_cast<std::ptrdiff_t>(y + row) * out.pitch;
			for (int bit = 0; bit < 8; ++bit) {
				const int px = x + bit;
				// Bit 7 is the leftmost dot. Columns are clipped dot by dot, so a character across
				// the panel's edge is drawn in part.
				if ((bits & (0x80u >> bit)) != 0 && px >= 0 && px < PanelWidth) {
					line[px] = colour;
				}
			}
		}
		x += 8;
	}
}

void draw_panel(const PanelView& view, Canvas out)
{
	fill(out, 0, 0, PanelWidth, PanelHeight, PanelBackground);
	if (view.inspection == nullptr) {
		return;
	}
	draw_labels(out);
	const Lines lines = lines_of(view);
	for (int line = 0; line < 6; ++line) {
		draw_line(lines[static_cast<std::size_t>(line)], line, out, 0);
	}
	const std::optional<std::uint8_t> marked = marked_register(view);
	for (int i = 0; i < 256; ++i) {
		const auto index = static_cast<std::uint8_t>(i);
		draw_cell(look_of(view, index, marked), index, out);
	}
}

Rows redraw_panel(const PanelView& view, const PanelView& before, Canvas out)
{
	// Without both inspections there is nothing to compare cell by cell, so the panel is drawn
	// whole and all its rows are reported.
	if (view.inspection == nullptr || before.inspection == nullptr) {
		draw_panel(view, out);
		return {0, PanelHeight};
	}
	// Starts inside out, with first above end, so that the first touch sets both bounds and an
	// untouched range is recognised at the end.
	Rows changed{PanelHeight, 0};
	const auto touch = [&changed](int top, int height) {
		changed.first = std::min(changed.first, top);
		changed.end = std::max(changed.end, top + height);
	};
	const Lines lines = lines_of(view);
	const Lines drawn = lines_of(before);
	for (std::size_t line = 0; line < 6; ++line) {
		if (lines[line] != drawn[line]) {
			// Clears the longer of the two texts: going from "register 37 (25h)" to "register 5
			// (05h)" clears 17 characters, 136 pixels, though 16 are drawn.
			draw_line(lines[line], static_cast<int>(line), out, std::max(lines[line].size(), drawn[line].size()));
			touch(LineTops[line], LineHeight);
		}
	}
	const std::optional<std::uint8_t> marked = marked_register(view);
	const std::optional<std::uint8_t> was_marked = marked_register(before);
	const auto ringed = [](const PanelView& v, std::optional<std::uint8_t> m, std::size_t i) {
		return (m && *m == i) || (v.inspection->upload_reached && *v.inspection->upload_reached == i);
	};
	for (std::size_t i = 0; i < 256; ++i) {
		const frontends::InspectedRegister& now = view.inspection->registers[i];
		const frontends::InspectedRegister& was = before.inspection->registers[i];
		// Most cells change only in colour; the rings are looked at only where one may be.
		const bool may_ring = ringed(view, marked, i) || ringed(before, was_marked, i);
		if (now.first == was.first && now.last == was.last && now.written == was.written && !may_ring) {
			continue;
		}
		const auto index = static_cast<std::uint8_t>(i);
		// Where neither view has a ring, the default ring colour is already right and look_of()
		// can be skipped.
		const CellLook look = may_ring ? look_of(view, index, marked) : CellLook{now.first, now.last, now.written};
		// A cell that cannot have a ring gets this far only if its colours or written mark differ.
		// One that may have a ring is compared by its whole look, since the ring alone can come,
		// go or change colour.
		if (!may_ring || !(look == look_of(before, index, was_marked))) {
			draw_cell(look, index, out);
			touch(cell_of(index).y, CellSize);
		}
	}
	return changed.first < changed.end ? changed : Rows{};
}

namespace {

constexpr std::uint32_t dimmed(std::uint32_t c)
{
	// The shift pushes the low two bits of each channel into the one below; the mask removes them.
	// FF804020h becomes FF201008h.
	return 0xFF000000 | ((c >> 2) & 0x003F3F3F);
}

} // namespace

std::array<std::uint32_t, 256> marked_colours(const std::array<std::uint32_t, 256>& argb, std::uint8_t index)
{
	std::array<std::uint32_t, 256> marked{};
	for (std::size_t i = 0; i < 256; ++i) {
		marked[i] = i == index ? 0xFFFFFFFF : dimmed(argb[i]);
	}
	return marked;
}

void mark_pixels(std::uint32_t* pixels, int width, int height, const std::uint8_t* mask, int mask_w, int mask_h)
{
	// How many picture pixels one mask entry covers: a 640-pixel row over a 320-entry mask gives
	// 2. At least 1, so that a picture smaller than its mask does not lead to a division by zero
	// below.
	const int across = std::max(1, width / mask_w);
	const int down = std::max(1, height / mask_h);
	for (int y = 0; y < height; ++y) {
		const std::uint8_t* mask_row = mask + static_cast<std::ptrdiff_t>(std::min(y / down, mask_h - 1)) * mask_w;
		std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
		for (int x = 0; x < width; ++x) {
			// The clamp holds pixels left over by an uneven width to the last mask column: at
			// width 650, x 649 gives 324 and reads column 319.
			row[x] = mask_row[std::min(x / across, mask_w - 1)] != 0 ? 0xFFFFFFFF : dimmed(row[x]);
		}
	}
}

} // namespace window
