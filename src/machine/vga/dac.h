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

constexpr std::uint16_t DacPixelMaskPort = 0x3C6;
constexpr std::uint16_t DacReadIndexPort = 0x3C7;
constexpr std::uint16_t DacWriteIndexPort = 0x3C8;
constexpr std::uint16_t DacDataPort = 0x3C9;

class Dac {
public:
	// The port's register; a port that is not the DAC's reads FFh.
	std::uint8_t read(std::uint16_t port, std::optional<DacTransfer>& completed);
	void write(std::uint16_t port, std::uint8_t value, std::optional<DacTransfer>& completed);

	// The data port's writes one at a time: whether the next completes a register (it is a
	// blue), and a red or green, which is only kept until its blue comes.
	bool completes_register() const { return write_component_ == 2; }
	void write_level(std::uint8_t value) { pending_[write_component_++] = static_cast<std::uint8_t>(value & 63); }
	// The blue, when completes_register(): the register takes its colour, the index moves on.
	DacTransfer write_blue(std::uint8_t value)
	{
		const DacTransfer completed{write_index_, Rgb{pending_[0], pending_[1], static_cast<std::uint8_t>(value & 63)}};
		entries_[write_index_] = completed.rgb;
		write_component_ = 0;
		++write_index_;
		return completed;
	}
	// The write index port: the entry to write next, its triple restarted.
	void set_write_index(std::uint8_t value)
	{
		write_index_ = value;
		write_component_ = 0;
		reading_ = false;
	}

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
