#include "frontends/picture/compose.h"

#include <cstring>

namespace frontends {

void compose_pixels(const std::uint8_t* indices, std::size_t count, const std::uint32_t* table, std::uint32_t* out)
{
	// Sixteen indices come in two loads and go out as sixteen independent lookups, which keeps
	// the table's loads in flight together instead of a byte load before each: about one
	// pixel a cycle, the rate at which a core stores the 32-bit pixels.
	std::size_t i = 0;
	const auto eight = [&](std::size_t at) {
		std::uint64_t v;
		std::memcpy(&v, indices + at, sizeof v);
		out[at] = table[v & 0xFF];
		out[at + 1] = table[(v >> 8) & 0xFF];
		out[at + 2] = table[(v >> 16) & 0xFF];
		out[at + 3] = table[(v >> 24) & 0xFF];
		out[at + 4] = table[(v >> 32) & 0xFF];
		out[at + 5] = table[(v >> 40) & 0xFF];
		out[at + 6] = table[(v >> 48) & 0xFF];
		out[at + 7] = table[v >> 56];
	};
	for (; i + 16 <= count; i += 16) {
		eight(i);
		eight(i + 8);
	}
	for (; i < count; ++i) {
		out[i] = table[indices[i]];
	}
}

} // namespace frontends
