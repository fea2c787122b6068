#include "frontends/window/overlay.h"

#include <algorithm>
#include <cstddef>

#include "machine/vga/font.h"

namespace window {

namespace {

constexpr int Padding = 6; // around the text, at scale 1

} // namespace

std::vector<std::string> wrap_lines(const std::vector<std::string>& lines, int columns)
{
	columns = std::max(columns, 1);
	std::vector<std::string> wrapped;
	for (const std::string& line : lines) {
		std::string rest = line;
		while (static_cast<int>(rest.size()) > columns) {
			const std::size_t space = rest.rfind(' ', static_cast<std::size_t>(columns));
			const std::size_t cut = space == std::string::npos || space == 0 ? static_cast<std::size_t>(columns) : space;
			wrapped.push_back(rest.substr(0, cut));
			rest = rest.substr(cut);
			const std::size_t first = rest.find_first_not_of(' ');
			rest = first == std::string::npos ? std::string() : rest.substr(first);
		}
		wrapped.push_back(rest);
	}
	return wrapped;
}

OverlayImage text_box(const std::vector<std::string>& lines, int scale)
{
	OverlayImage image;
	if (lines.empty()) {
		return image;
	}
	scale = std::max(scale, 1);
	std::size_t longest = 0;
	for (const std::string& line : lines) {
		longest = std::max(longest, line.size());
	}
	image.w = (static_cast<int>(longest) * 8 + 2 * Padding) * scale;
	image.h = (static_cast<int>(lines.size()) * 16 + 2 * Padding) * scale;
	image.pixels.assign(static_cast<std::size_t>(image.w * image.h), OverlayGround);
	for (std::size_t n = 0; n < lines.size(); ++n) {
		const int top = (Padding + static_cast<int>(n) * 16) * scale;
		for (std::size_t c = 0; c < lines[n].size(); ++c) {
			const auto& glyph = machine::vga_font_8x16[static_cast<unsigned char>(lines[n][c])];
			const int left = (Padding + static_cast<int>(c) * 8) * scale;
			for (int row = 0; row < 16 * scale; ++row) {
				const unsigned bits = glyph[row / scale];
				std::uint32_t* line = image.pixels.data() + static_cast<std::ptrdiff_t>(top + row) * image.w + left;
				for (int x = 0; x < 8 * scale; ++x) {
					if ((bits & (0x80u >> (x / scale))) != 0) {
						line[x] = OverlayText;
					}
				}
			}
		}
	}
	return image;
}

std::vector<std::string> help_lines(frontends::KeySet keys)
{
	const auto help = frontends::key_help(keys);
	std::size_t width = 0;
	for (const frontends::KeyHelp& key : help) {
		width = std::max(width, std::string(key.keys).size());
	}
	std::vector<std::string> lines{frontends::KeyHelpTitle, ""};
	for (const frontends::KeyHelp& key : help) {
		std::string line = key.keys;
		line.resize(width + 2, ' ');
		lines.push_back(line + key.does);
	}
	return lines;
}

void blend_over(const OverlayImage& image, std::uint32_t* dst, int pitch, int dst_w, int dst_h, int x, int y)
{
	const int first_x = std::max(0, -x);
	const int end_x = std::min(image.w, dst_w - x);
	const int first_y = std::max(0, -y);
	const int end_y = std::min(image.h, dst_h - y);
	for (int row = first_y; row < end_y; ++row) {
		const std::uint32_t* from = image.pixels.data() + static_cast<std::ptrdiff_t>(row) * image.w;
		std::uint32_t* to = dst + static_cast<std::ptrdiff_t>(y + row) * pitch + x;
		for (int col = first_x; col < end_x; ++col) {
			const std::uint32_t s = from[col];
			const std::uint32_t a = s >> 24;
			if (a == 255) {
				to[col] = s;
				continue;
			}
			const std::uint32_t d = to[col];
			std::uint32_t out = 0xFF000000u;
			for (int shift = 0; shift < 24; shift += 8) {
				const std::uint32_t sc = (s >> shift) & 0xFF;
				const std::uint32_t dc = (d >> shift) & 0xFF;
				out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
			}
			to[col] = out;
		}
	}
}

} // namespace window
