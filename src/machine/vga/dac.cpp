/*
 * Puts the DAC's registers behind its four ports and turns single bytes into whole colours: each
 * data access moves one step through red, green and blue, and only the blue fills completed, so a
 * caller sees one transfer per triple.
 */
#include "machine/vga/dac.h"

namespace machine {

std::uint8_t Dac::read(std::uint16_t port, std::optional<DacTransfer>& completed)
{
	switch (port) {
	case DacPixelMaskPort:
		return pixel_mask_;
	case DacReadIndexPort:
		return reading_ ? 0x03 : 0x00;
	case DacWriteIndexPort:
		return write_index_;
	case DacDataPort: {
		const Rgb& rgb = entries_[read_index_];
		const std::uint8_t levels[3] = {rgb.red, rgb.green, rgb.blue};
		const std::uint8_t value = levels[read_component_];
		if (++read_component_ == 3) {
			// Built before the index moves on, so that it names the register just read.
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
	case DacPixelMaskPort:
		pixel_mask_ = value;
		break;
	case DacReadIndexPort:
		read_index_ = value;
		read_component_ = 0;
		reading_ = true;
		break;
	case DacWriteIndexPort:
		set_write_index(value);
		break;
	case DacDataPort:
		if (completes_register()) {
			completed = write_blue(value);
		} else {
			write_level(value);
		}
		break;
	default:
		break;
	}
}

// The colours stay; a half-written triple is dropped, as the next level counts as a red.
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
