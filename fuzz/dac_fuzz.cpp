// Any sequence of port reads and writes: the DAC keeps six-bit levels, reads what was written
// through the protocol, and unmapped ports read FFh.

#include "guarded.h"
#include "machine/machine.h"

namespace {

constexpr std::uint16_t Ports[] = {0x3C6, 0x3C7, 0x3C8, 0x3C9, 0x3DA, 0x3C0, 0x3D4, 0x60};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	machine::Machine machine;
	fuzz::Input in(data, size);
	// A model of the write side: the register the protocol is filling and its levels so far.
	int write_index = 0;
	int component = 0;
	std::uint8_t levels[3] = {};
	while (in.left() >= 2) {
		const std::uint8_t op = in.byte();
		const std::uint8_t value = in.byte();
		const std::uint16_t port = Ports[op % 8];
		if ((op & 0x80) != 0) {
			const std::uint8_t got = machine.port_in(port);
			if (port == 0x3C9) {
				fuzz::require(got <= 63);
			} else if (port == 0x3C0 || port == 0x3D4 || port == 0x60) {
				fuzz::require(got == 0xFF);
			} else if (port == 0x3DA) {
				fuzz::require((got & ~0x09) == 0);
			}
			continue;
		}
		machine.port_out(port, value);
		if (port == 0x3C8) {
			write_index = value;
			component = 0;
		} else if (port == 0x3C9) {
			levels[component] = static_cast<std::uint8_t>(value & 63);
			if (++component == 3) {
				const machine::Rgb got = machine.vga().dac.entry(write_index);
				fuzz::require(got == (machine::Rgb{levels[0], levels[1], levels[2]}));
				write_index = (write_index + 1) & 0xFF;
				component = 0;
			}
		}
	}
	for (int i = 0; i < 256; ++i) {
		const machine::Rgb& rgb = machine.vga().dac.entry(i);
		fuzz::require(rgb.red <= 63 && rgb.green <= 63 && rgb.blue <= 63);
	}
	return 0;
}
