#include "frontends/window/inspector_panel.h"

#include <algorithm>
#include <cstdio>

#include "machine/vga/font.h"

namespace window {

namespace {

constexpr int Margin = 8;
constexpr int LineHeight = 16;
// Text lines: two above the grid, four below it.
constexpr int HeaderTop = Margin;
constexpr int InfoTop = GridTop + 16 * CellSize + Margin;

void fill(std::uint32_t* out, int x, int y, int w, int h, std::uint32_t colour)
{
	for (int row = std::max(0, y); row < std::min(PanelHeight, y + h); ++row) {
		std::fill(out + row * PanelWidth + std::max(0, x), out + row * PanelWidth + std::min(PanelWidth, x + w), colour);
	}
}

// A one-pixel ring just inside rectangle x, y, w, h.
void ring(std::uint32_t* out, int x, int y, int w, int h, std::uint32_t colour)
{
	fill(out, x, y, w, 1, colour);
	fill(out, x, y + h - 1, w, 1, colour);
	fill(out, x, y, 1, h, colour);
	fill(out, x + w - 1, y, 1, h, colour);
}

// Black on a light colour, white on a dark one.
std::uint32_t contrasting(const machine::Rgb& c)
{
	const int luma = 299 * c.red + 587 * c.green + 114 * c.blue;
	return luma > 128 * 1000 ? 0xFF000000 : 0xFFFFFFFF;
}

std::string format(const char* pattern, auto... values)
{
	char text[128];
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

void draw_header(const PanelView& view, std::uint32_t* out)
{
	const frontends::Inspection& seen = *view.inspection;
	draw_text(out, Margin, HeaderTop, view.position, PanelText);
	int written = 0;
	for (const frontends::InspectedRegister& reg : seen.registers) {
		written += reg.written ? 1 : 0;
	}
	std::string status = format("%s  written %d", seen.mode == machine::VideoMode::Graphics ? "13h" : "03h", written);
	if (seen.upload_reached) {
		status += format("  upload at %d", int{*seen.upload_reached});
	}
	if (seen.pixel_mask) {
		status += format("  mask %02Xh", int{*seen.pixel_mask});
	}
	draw_text(out, Margin, HeaderTop + LineHeight, status, PanelText);
	// The low digit of the index across, the high digit down.
	for (int i = 0; i < 16; ++i) {
		const char digit[2] = {"0123456789ABCDEF"[i], 0};
		draw_text(out, GridLeft + i * CellSize + 4, GridTop - LineHeight, digit, PanelText);
		const char row[3] = {"0123456789ABCDEF"[i], '0', 0};
		draw_text(out, Margin, GridTop + i * CellSize, row, PanelText);
	}
}

void draw_grid(const PanelView& view, std::uint32_t* out)
{
	const frontends::Inspection& seen = *view.inspection;
	const std::optional<std::uint8_t> marked = marked_register(view);
	for (int i = 0; i < 256; ++i) {
		const auto index = static_cast<std::uint8_t>(i);
		const frontends::InspectedRegister& reg = seen.registers[index];
		const Rect cell = cell_of(index);
		const int inside = CellSize - 2;
		const int top = reg.first == reg.last ? inside : inside / 2;
		fill(out, cell.x + 1, cell.y + 1, inside, top, machine::pack_opaque(reg.first));
		fill(out, cell.x + 1, cell.y + 1 + top, inside, inside - top, machine::pack_opaque(reg.last));
		if (reg.written) {
			// A dot in the top-left corner.
			fill(out, cell.x + 1, cell.y + 1, 3, 3, contrasting(reg.first));
		}
		if (seen.upload_reached && *seen.upload_reached == index) {
			ring(out, cell.x, cell.y, CellSize, CellSize, MarkUpload);
		}
		if (marked && *marked == index) {
			ring(out, cell.x, cell.y, CellSize, CellSize, MarkPointed);
			ring(out, cell.x + 1, cell.y + 1, CellSize - 2, CellSize - 2, 0xFF000000);
		}
	}
}

void draw_info(const PanelView& view, std::uint32_t* out)
{
	std::string lines[4];
	if (view.pointed_register) {
		const std::uint8_t index = *view.pointed_register;
		const frontends::InspectedRegister& reg = view.inspection->registers[index];
		lines[0] = register_name(index);
		lines[1] = colour_line(reg.first);
		if (!(reg.last == reg.first)) {
			lines[2] = "then " + colour_line(reg.last);
		}
		if (reg.written) {
			lines[3] = "written since the frame before";
		}
	} else if (view.pixel) {
		const frontends::PointedPixel& p = *view.pixel;
		if (p.text) {
			lines[0] = format("x %d  y %d  row %d  column %d", p.x, p.y, p.row, p.column);
			lines[1] = format("char %02Xh '", int{p.character}) + std::string(1, static_cast<char>(p.character))
				+ format("'  attribute %02Xh", int{p.attribute});
			lines[2] = std::string(p.foreground ? "foreground " : "background ") + register_name(p.index);
			lines[3] = colour_line(p.colour);
		} else {
			lines[0] = format("x %d  y %d  ", p.x, p.y) + register_name(p.index);
			lines[1] = colour_line(p.colour);
		}
	} else {
		lines[0] = "point at the picture or a register";
	}
	for (int i = 0; i < 4; ++i) {
		draw_text(out, Margin, InfoTop + i * LineHeight, lines[i], PanelText);
	}
}

} // namespace

Rect cell_of(std::uint8_t index)
{
	return {GridLeft + (index % 16) * CellSize, GridTop + (index / 16) * CellSize, CellSize, CellSize};
}

std::optional<std::uint8_t> register_at(int x, int y)
{
	if (x < GridLeft || y < GridTop || x >= GridLeft + 16 * CellSize || y >= GridTop + 16 * CellSize) {
		return std::nullopt;
	}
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

void draw_text(std::uint32_t* out, int x, int y, std::string_view text, std::uint32_t colour)
{
	for (const char c : text) {
		const auto& glyph = machine::vga_font_8x16[static_cast<unsigned char>(c)];
		for (int row = 0; row < 16; ++row) {
			const int py = y + row;
			if (py < 0 || py >= PanelHeight) {
				continue;
			}
			for (int bit = 0; bit < 8; ++bit) {
				const int px = x + bit;
				if (px >= 0 && px < PanelWidth && (glyph[row] & (0x80 >> bit)) != 0) {
					out[py * PanelWidth + px] = colour;
				}
			}
		}
		x += 8;
	}
}

void draw_panel(const PanelView& view, std::uint32_t* out)
{
	std::fill(out, out + PanelWidth * PanelHeight, PanelBackground);
	if (view.inspection == nullptr) {
		return;
	}
	draw_header(view, out);
	draw_grid(view, out);
	draw_info(view, out);
}

namespace {

constexpr std::uint32_t dimmed(std::uint32_t c)
{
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
	const int across = std::max(1, width / mask_w);
	const int down = std::max(1, height / mask_h);
	for (int y = 0; y < height; ++y) {
		const std::uint8_t* mask_row = mask + static_cast<std::ptrdiff_t>(std::min(y / down, mask_h - 1)) * mask_w;
		std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
		for (int x = 0; x < width; ++x) {
			row[x] = mask_row[std::min(x / across, mask_w - 1)] != 0 ? 0xFFFFFFFF : dimmed(row[x]);
		}
	}
}

} // namespace window
