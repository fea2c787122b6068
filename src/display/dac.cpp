/*
 * Loads, blanks and reads back the VGA palette through the DAC ports, one entry at a time.
 */
#include "display/dac.h"

#include "display/ports.h"
#include "platform/pc.h"

void set_dac_entry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
	pc::port_out(port::dac_write_index, index);
	// One port takes all three levels; the DAC tells them apart only by their order.
	pc::port_out(port::dac_data, red);
	pc::port_out(port::dac_data, green);
	pc::port_out(port::dac_data, blue);
}

void upload_palette(const Palette& pal)
{
	for (int e = 0; e < PaletteEntries; ++e) {
		set_dac_entry(static_cast<std::uint8_t>(e), pal[3 * e], pal[3 * e + 1], pal[3 * e + 2]);
	}
}

void black_palette()
{
	for (int e = 0; e < PaletteEntries; ++e) {
		set_dac_entry(static_cast<std::uint8_t>(e), 0, 0, 0);
	}
}

void read_palette(Palette& pal)
{
	for (int e = 0; e < PaletteEntries; ++e) {
		pc::port_out(port::dac_read_index, static_cast<std::uint8_t>(e));
		// Entry 2 fills pal[6] to pal[8], one level per read.
		pal[3 * e] = pc::port_in(port::dac_data);
		pal[3 * e + 1] = pc::port_in(port::dac_data);
		pal[3 * e + 2] = pc::port_in(port::dac_data);
	}
}
