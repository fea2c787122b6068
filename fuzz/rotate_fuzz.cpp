// rotate_palette with any steps and any range: a range inside 0..255 turns by steps places
// (modulo its length), anything else leaves the palette as it was; never a byte outside.

#include <cstring>

#include "guarded.h"
#include "palette/rotate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	fuzz::Input in(data, size);
	const std::int16_t steps = in.int16();
	const std::int16_t first = in.int16();
	const std::int16_t last = in.int16();

	fuzz::Guarded<PaletteBytes> pal;
	for (int i = 0; i < PaletteBytes; ++i) {
		pal.body[i] = static_cast<std::uint8_t>(i * 7 + in.byte());
	}
	std::uint8_t before[PaletteBytes];
	std::memcpy(before, pal.body, sizeof before);

	rotate_palette(reinterpret_cast<Palette&>(pal.body), steps, first, last);
	pal.check();

	const bool in_range = first >= 0 && first <= last && last <= 255;
	for (int e = 0; e < PaletteEntries; ++e) {
		int from = e;
		if (in_range && e >= first && e <= last) {
			const int length = last - first + 1;
			// The colour at entry e came from e - steps, wrapping within the range.
			from = first + (((e - first - steps) % length) + length) % length;
		}
		fuzz::require(std::memcmp(pal.body + 3 * e, before + 3 * from, 3) == 0);
	}
	return 0;
}
