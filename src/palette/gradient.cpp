#include "palette/gradient.h"

#include <cstring>

namespace {

// The builder's three running components, component x 512, reset at every segment.
std::uint16_t accumulator[3];

} // namespace

void build_gradient(const GradientKey* table, std::int16_t count, Palette& out)
{
	std::memset(out, 0, PaletteBytes);
	int position = 0;
	for (int k = 0; k + 1 < count; ++k) {
		const GradientKey& from = table[k];
		const GradientKey& to = table[k + 1];
		const std::uint8_t start[3] = {from.red, from.green, from.blue};
		const std::uint8_t end[3] = {to.red, to.green, to.blue};

		std::int16_t span = static_cast<std::int16_t>(to.entry - from.entry);
		if (span == 0) {
			span = 1;
		}
		std::int16_t step[3];
		for (int c = 0; c < 3; ++c) {
			// A 16-bit signed quotient of a 16-bit product, as the 7.9 arithmetic has it.
			const auto rise = static_cast<std::int16_t>(
				static_cast<std::uint16_t>((end[c] - start[c]) * 512));
			step[c] = static_cast<std::int16_t>(rise / span);
			accumulator[c] = static_cast<std::uint16_t>(start[c] * 512);
		}
		for (int i = from.entry; i < to.entry; ++i) {
			if (position >= PaletteEntries) {
				return;
			}
			for (int c = 0; c < 3; ++c) {
				out[position * 3 + c] = static_cast<std::uint8_t>(accumulator[c] >> 9);
				accumulator[c] = static_cast<std::uint16_t>(accumulator[c] + step[c]);
			}
			++position;
		}
	}
}
