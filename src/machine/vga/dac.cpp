#include "machine/vga/dac.h"

namespace machine {

namespace {
constexpr std::uint16_t PixelMask = 0x3C6;
constexpr std::uint16_t ReadIndex = 0x3C7;
constexpr std::uint16_t WriteIndex = 0x3C8;
constexpr std::uint16_t Data = 0x3C9;
} // namespace

std::uint8_t Dac::read(std::uint16_t port, std::optional<DacTransfer>& completed)
{
	switch (port) {
	case PixelMask:
		return pixel_mask_;
	case ReadIndex:
		return reading_ ? 0x03 : 0x00;
	case WriteIndex:
		return write_index_;
	case Data: {
		const Rgb& rgb = entries_[read_index_];
		const std::uint8_t levels[3] = {rgb.red, rgb.green, rgb.blue};
		const std::uint8_t value = levels[read_component_];
		if (++read_component_ == 3) {
			completed = DacTransfer{read_index_, rgb};
			read_component_ = 0;
			++read_index_;
		}
		return value;
	}
	default:
		return 0xFF;
	}
}

void Dac::write(std::uint16_t port, std::uint8_t value, std::optional<DacTransfer>& completed)
{
	switch (port) {
	case PixelMask:
		pixel_mask_ = value;
		break;
	case ReadIndex:
		read_index_ = value;
		read_component_ = 0;
		reading_ = true;
		break;
	case WriteIndex:
		write_index_ = value;
		write_component_ = 0;
		reading_ = false;
		break;
	case Data:
		pending_[write_component_] = static_cast<std::uint8_t>(value & 63);
		if (++write_component_ == 3) {
			const Rgb rgb{pending_[0], pending_[1], pending_[2]};
			entries_[write_index_] = rgb;
			completed = DacTransfer{write_index_, rgb};
			write_component_ = 0;
			++write_index_;
		}
		break;
	default:
		break;
	}
}

void Dac::reset_access()
{
	pixel_mask_ = 0xFF;
	write_index_ = 0;
	read_index_ = 0;
	write_component_ = 0;
	read_component_ = 0;
	reading_ = false;
}

} // namespace machine
