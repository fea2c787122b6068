/*
 * Reduces 32-bit pixels to one-byte indices and a palette of at most 256 colours. index_colours is
 * exact and gives up at the 257th colour; nearest_colours always finishes, at the price of merging
 * the rarer colours into the commoner ones. Both ignore the top byte of a pixel and replace what
 * the palette held.
 */
#include "frontends/picture/colour_table.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "machine/vga/frame.h"

namespace frontends {

bool index_colours(const std::uint32_t* pixels, std::size_t count, std::uint8_t* indices, std::vector<machine::Rgb>& palette)
{
	// Open addressing over 1,024 slots, at most a quarter full before it gives up.
	constexpr std::size_t Slots = 1024;
	// Left unset: a key is read only where values holds an index, and -1 there marks a free slot.
	std::uint32_t keys[Slots];
	std::int16_t values[Slots];
	std::fill(std::begin(values), std::end(values), std::int16_t{-1});
	std::uint32_t last = 0;
	std::uint8_t last_index = 0;
	bool have_last = false;
	palette.clear();
	for (std::size_t i = 0; i < count; ++i) {
		const std::uint32_t colour = pixels[i] & 0xFFFFFFu;
		// Runs of one colour skip the hash lookup.
		if (have_last && colour == last) {
			indices[i] = last_index;
			continue;
		}
		// The product wraps at 32 bits and its top 10 bits pick the slot, 0 to 1023: colour 1
		// gives 2654435761 >> 22 = 632.
		std::size_t slot = (colour * 2654435761u) >> 22;
		while (values[slot] >= 0 && keys[slot] != colour) {
			slot = (slot + 1) % Slots;
		}
		if (values[slot] < 0) {
			if (palette.size() == 256) {
				// The palette then holds the first 256 colours and indices is filled only up to
				// this pixel, so neither describes the whole picture.
				return false;
			}
			keys[slot] = colour;
			values[slot] = static_cast<std::int16_t>(palette.size());
			palette.push_back(machine::unpack(colour));
		}
		last = colour;
		last_index = static_cast<std::uint8_t>(values[slot]);
		have_last = true;
		indices[i] = last_index;
	}
	return true;
}


void nearest_colours(const std::uint32_t* pixels, std::size_t count, std::uint8_t* indices,
	std::vector<machine::Rgb>& palette)
{
	std::unordered_map<std::uint32_t, std::size_t> uses;
	for (std::size_t i = 0; i < count; ++i) {
		++uses[pixels[i] & 0xFFFFFFu];
	}
	std::vector<std::pair<std::uint32_t, std::size_t>> by_use(uses.begin(), uses.end());
	// The most used first; of equal use, the lower colour, so that the choice is the same
	// whatever order the map keeps.
	std::sort(by_use.begin(), by_use.end(), [](const auto& a, const auto& b) {
		return a.second != b.second ? a.second > b.second : a.first < b.first;
	});
	const std::size_t kept = std::min<std::size_t>(by_use.size(), 256);
	palette.clear();
	std::unordered_map<std::uint32_t, std::uint8_t> index_of;
	for (std::size_t k = 0; k < kept; ++k) {
		palette.push_back(machine::unpack(by_use[k].first));
		index_of.emplace(by_use[k].first, static_cast<std::uint8_t>(k));
	}
	// Each remaining colour is matched once, not once a pixel. With 256 colours or fewer this loop
	// does nothing and the result is exact.
	for (std::size_t k = kept; k < by_use.size(); ++k) {
		const machine::Rgb c = machine::unpack(by_use[k].first);
		int best = 0;
		int best_distance = 1 << 30;
		for (std::size_t p = 0; p < kept; ++p) {
			const int r = c.red - palette[p].red;
			const int g = c.green - palette[p].green;
			const int b = c.blue - palette[p].blue;
			const int distance = r * r + g * g + b * b;
			// Being strict, this gives a tie to the lower palette entry, which is the more used
			// colour.
			if (distance < best_distance) {
				best_distance = distance;
				best = static_cast<int>(p);
			}
		}
		index_of.emplace(by_use[k].first, static_cast<std::uint8_t>(best));
	}
	for (std::size_t i = 0; i < count; ++i) {
		// The lookup cannot miss: every masked pixel was counted above, and each counted colour
		// was given an index.
		indices[i] = index_of.find(pixels[i] & 0xFFFFFFu)->second;
	}
}

} // namespace frontends
