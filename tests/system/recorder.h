#pragma once
// An observer that keeps what the tests of the system look at from outside the program: the
// DAC transfers, the frames and the key tests, each with its emulated time.

#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/observer.h"
#include "palette/palette.h"

namespace system_test {

struct TimedTransfer {
	machine::Ticks time;
	machine::DacTransfer transfer;
};

struct TimedKeyTest {
	machine::Ticks time;
	bool waiting;
};

class Recorder : public machine::Observer {
public:
	std::vector<TimedTransfer> writes;
	std::vector<TimedTransfer> reads;
	std::vector<machine::Ticks> frames;
	std::vector<TimedKeyTest> key_tests;

	void dac_write(machine::Ticks t, const machine::DacTransfer& transfer) override
	{
		writes.push_back({t, transfer});
	}
	void dac_read(machine::Ticks t, const machine::DacTransfer& transfer) override
	{
		reads.push_back({t, transfer});
	}
	void frame(machine::Ticks t, std::uint64_t /*number*/) override { frames.push_back(t); }
	void key_test(machine::Ticks t, bool waiting) override { key_tests.push_back({t, waiting}); }
};

inline machine::Rgb entry_of(const Palette& pal, int e)
{
	return {pal[3 * e], pal[3 * e + 1], pal[3 * e + 2]};
}

// "(red, green, blue)", for failure messages.
inline std::string describe(const machine::Rgb& rgb)
{
	return "(" + std::to_string(rgb.red) + ", " + std::to_string(rgb.green) + ", " +
		std::to_string(rgb.blue) + ")";
}

// Every entry of a palette differs from every other; levels stay within 0..63.
inline void fill_distinct(Palette& pal)
{
	for (int e = 0; e < PaletteEntries; ++e) {
		pal[3 * e] = static_cast<std::uint8_t>(e % 64);
		pal[3 * e + 1] = static_cast<std::uint8_t>(e / 64 * 16 + e % 7);
		pal[3 * e + 2] = static_cast<std::uint8_t>(63 - e % 64);
	}
}

} // namespace system_test
