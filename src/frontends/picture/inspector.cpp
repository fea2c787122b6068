/*
 * Answers questions about one frame. inspect replays the frame's DAC changes over its colours, and
 * summary_line puts the result on one line. point_at and pixels_of work on the frame itself: each
 * renders all of its indices, then picks one or marks those that match.
 */
#include "frontends/picture/inspector.h"

#include <cstdio>

namespace frontends {

Inspection inspect(const machine::Frame& frame, const WrittenRegisters& written)
{
	Inspection inspection;
	inspection.frame = frame.number;
	inspection.mode = frame.mode;
	for (std::size_t i = 0; i < 256; ++i) {
		// first and last both start as the frame's own colour; the changes below then move them
		// apart.
		inspection.registers[i] = {frame.colours[i], frame.colours[i], written[i]};
	}
	std::uint8_t mask = frame.pixel_mask;
	std::optional<std::uint8_t> last_written;
	for (const machine::DacChange& change : frame.changes) {
		// For a change of the pixel mask, index carries the new mask, not a register number.
		if (change.pixel_mask) {
			mask = change.index;
			continue;
		}
		InspectedRegister& reg = inspection.registers[change.index];
		reg.last = change.colour;
		// A write at the first dot's own tick already shows there.
		if (change.at == 0) {
			reg.first = change.colour;
		}
		reg.written = true;
		last_written = change.index;
	}
	// A mask of FFh hides no index bits, so it is not reported.
	if (mask != 0xFF) {
		inspection.pixel_mask = mask;
	}
	// An upload runs from register 0 to 255; one that stopped short of 255 is still going.
	if (last_written && *last_written != 255) {
		inspection.upload_reached = last_written;
	}
	return inspection;
}

std::uint8_t six_bit_level(std::uint8_t eight_bit)
{
	// Adding 127 rounds to the nearest level: 2 gives 253 / 255 = 0, 3 gives 316 / 255 = 1, and
	// 255 gives 63.
	return static_cast<std::uint8_t>((eight_bit * 63 + 127) / 255);
}

std::optional<PointedPixel> point_at(const machine::Frame& frame, int x, int y)
{
	if (x < 0 || y < 0 || x >= frame.width() || y >= frame.height()) {
		return std::nullopt;
	}
	PointedPixel pointed;
	pointed.x = x;
	pointed.y = y;
	if (frame.mode == machine::VideoMode::Text) {
		pointed.text = true;
		pointed.row = y / machine::CellHeight;
		pointed.column = x / machine::CellWidth;
		const std::uint16_t cell
			= (*frame.cells)[static_cast<std::size_t>(pointed.row * machine::TextColumns + pointed.column)];
		pointed.character = static_cast<std::uint8_t>(cell & 0xFF);
		pointed.attribute = static_cast<std::uint8_t>(cell >> 8);
	}
	std::vector<std::uint8_t> indices(static_cast<std::size_t>(frame.width() * frame.height()));
	machine::render_indices(frame, indices.data());
	pointed.index = indices[static_cast<std::size_t>(y * frame.width() + x)];
	if (pointed.text) {
		const auto foreground = static_cast<std::uint8_t>(
			machine::TextAttributePalette[pointed.attribute & 0x0F] & frame.pixel_mask);
		// Only three bits choose the background: attribute 1Fh takes entry 15 for the foreground
		// and entry 1 for the background.
		const auto background = static_cast<std::uint8_t>(
			machine::TextAttributePalette[(pointed.attribute >> 4) & 0x07] & frame.pixel_mask);
		// The dot is told by its index alone, so where both colours come out the same it counts as
		// background.
		pointed.foreground = pointed.index == foreground && foreground != background;
	}
	// The frame's starting colour for the index; writes listed in frame.changes are not applied.
	pointed.colour = frame.colours[pointed.index];
	pointed.six_bit = {six_bit_level(pointed.colour.red), six_bit_level(pointed.colour.green),
		six_bit_level(pointed.colour.blue)};
	return pointed;
}

std::vector<std::uint8_t> pixels_of(const machine::Frame& frame, std::uint8_t index)
{
	std::vector<std::uint8_t> mask(static_cast<std::size_t>(frame.width() * frame.height()));
	machine::render_indices(frame, mask.data());
	// The index buffer becomes the mask in place: 1 where the pixel shows index, else 0.
	for (std::uint8_t& pixel : mask) {
		pixel = pixel == index ? 1 : 0;
	}
	return mask;
}

std::string summary_line(const Inspection& inspection)
{
	std::size_t written = 0;
	for (const InspectedRegister& reg : inspection.registers) {
		written += reg.written ? 1 : 0;
	}
	char line[128];
	// n is where the next part is appended. The longest line, with a 20-digit frame number, is
	// about 70 characters, so the offsets stay inside the buffer.
	int n = std::snprintf(line, sizeof line, "frame %llu  %s  written %zu",
		static_cast<unsigned long long>(inspection.frame),
		inspection.mode == machine::VideoMode::Graphics ? "13h" : "03h", written);
	if (inspection.upload_reached) {
		n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "  upload at %d",
			int{*inspection.upload_reached});
	}
	if (inspection.pixel_mask) {
		std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "  mask %02Xh", int{*inspection.pixel_mask});
	}
	return line;
}

} // namespace frontends
