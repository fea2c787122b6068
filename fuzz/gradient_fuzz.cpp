// build_gradient with any table and any count: never a byte outside the palette, everything
// after the last written entry black, and at most 256 entries written.

#include <algorithm>
#include <cstring>
#include <vector>

#include "guarded.h"
#include "palette/gradient.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	fuzz::Input in(data, size);
	const std::int16_t wanted = in.int16();
	std::vector<GradientKey> table(in.left() / sizeof(GradientKey));
	if (!table.empty()) {
		std::memcpy(table.data(), in.rest(), table.size() * sizeof(GradientKey));
	}
	// A caller keeps count within its table; a negative count or one below 2 is allowed.
	const auto count = static_cast<std::int16_t>(std::min<int>(wanted, static_cast<int>(table.size())));

	fuzz::Guarded<PaletteBytes> out;
	std::memset(out.body, 0x5A, sizeof out.body);
	build_gradient(table.data(), count, reinterpret_cast<Palette&>(out.body));
	out.check();

	// The entries written: one per step of each pair whose entries ascend, up to the end.
	int written = 0;
	for (int k = 0; k + 1 < count; ++k) {
		written += std::max(0, table[static_cast<std::size_t>(k + 1)].entry - table[static_cast<std::size_t>(k)].entry);
	}
	written = std::min(written, PaletteEntries);
	for (int i = written * 3; i < PaletteBytes; ++i) {
		fuzz::require(out.body[i] == 0);
	}
	return 0;
}
