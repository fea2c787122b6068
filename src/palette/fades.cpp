#include "palette/fades.h"

#include <cstring>

#include "display/dac.h"

namespace {

// Components in 6.10 fixed point (component x 1024); 63 x 1024 still fits 16 bits. Each is
// rebuilt from its source palette at the start of every call.
using FadeAccumulator = std::uint16_t[PaletteBytes];
FadeAccumulator fade_down_accumulator;
FadeAccumulator cross_fade_accumulator;

} // namespace

void fade_up_step(Palette& pal, const Palette& target, std::int16_t steps)
{
	for (int n = 0; n < steps; ++n) {
		for (int k = 0; k < PaletteBytes; ++k) {
			if (target[k] > pal[k]) {
				++pal[k];
			}
		}
	}
}

void fade_down(Palette& pal, std::int16_t steps)
{
	FadeAccumulator& level = fade_down_accumulator;
	for (int k = 0; k < PaletteBytes; ++k) {
		level[k] = static_cast<std::uint16_t>(pal[k] * 1024);
	}
	const int repetitions = steps & 0xFF;
	for (int n = 0; n < repetitions; ++n) {
		for (int k = 0; k < PaletteBytes; ++k) {
			// The decrement is the starting value's; the zero test keeps it from wrapping.
			if (level[k] != 0) {
				level[k] = static_cast<std::uint16_t>(level[k] - pal[k] * 8);
			}
		}
	}
	for (int k = 0; k < PaletteBytes; ++k) {
		pal[k] = static_cast<std::uint8_t>(level[k] >> 10);
	}
}

void cross_fade(const Palette& from, const Palette& to)
{
	FadeAccumulator& level = cross_fade_accumulator;
	for (int k = 0; k < PaletteBytes; ++k) {
		level[k] = static_cast<std::uint16_t>(from[k] * 1024);
	}
	for (int step = 0; step < 128; ++step) {
		for (int k = 0; k < PaletteBytes; ++k) {
			const auto goal = static_cast<std::uint16_t>(to[k] * 1024);
			if (level[k] != goal) {
				// 16-bit wrap-around: a negative difference lowers the level.
				level[k] = static_cast<std::uint16_t>(level[k] + (to[k] - from[k]) * 8);
			}
		}
		for (int e = 0; e < PaletteEntries; ++e) {
			set_dac_entry(static_cast<std::uint8_t>(e),
				static_cast<std::uint8_t>(level[3 * e] >> 10),
				static_cast<std::uint8_t>(level[3 * e + 1] >> 10),
				static_cast<std::uint8_t>(level[3 * e + 2] >> 10));
		}
	}
}

void copy_palette(const Palette& src, Palette& dst)
{
	std::memcpy(dst, src, PaletteBytes);
}
