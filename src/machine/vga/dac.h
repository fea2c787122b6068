#pragma once
// VGA DAC.
//   3C6h  pixel mask    rw  ANDed with every index on display; FFh after a mode set
//   3C7h  read index    w   sets the entry to read next and restarts its triple
//                       r   the DAC state: 00h after a write index, 03h after a read index
//   3C8h  write index   rw  sets the entry to write next and restarts its triple
//   3C9h  data          rw  red, green, blue in turn; the index advances after blue, 255 to 0
// A colour register takes the triple when its blue arrives. Levels keep their low six bits.
// Not emulated: 8-bit DAC mode, the shared index register of some clones.

#include <array>
#include <cstdint>
#include <optional>

namespace machine {

struct Rgb {
	std::uint8_t red = 0;
	std::uint8_t green = 0;
	std::uint8_t blue = 0;
	friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A completed transfer: which register, and its colour.
struct DacTransfer {
	std::uint8_t index;
	Rgb rgb;
};

class Dac {
public:
	// The port's register; a port that is not the DAC's reads FFh.
	std::uint8_t read(std::uint16_t port, std::optional<DacTransfer>& completed);
	void write(std::uint16_t port, std::uint8_t value, std::optional<DacTransfer>& completed);

	const Rgb& entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
	void set_entry(int index, Rgb rgb) { entries_[static_cast<std::size_t>(index)] = mask(rgb); }
	std::uint8_t pixel_mask() const { return pixel_mask_; }

	// The state a mode set leaves: mask FFh, both indices 0, writing.
	void reset_access();

private:
	static Rgb mask(Rgb rgb) { return {std::uint8_t(rgb.red & 63), std::uint8_t(rgb.green & 63), std::uint8_t(rgb.blue & 63)}; }

	std::array<Rgb, 256> entries_{};
	std::uint8_t write_index_ = 0;
	std::uint8_t read_index_ = 0;
	int write_component_ = 0;
	int read_component_ = 0;
	std::uint8_t pending_[3] = {};
	bool reading_ = false;
	std::uint8_t pixel_mask_ = 0xFF;
};

} // namespace machine
