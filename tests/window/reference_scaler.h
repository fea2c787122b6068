#pragma once
// The sharp scaler written the plain way, pixel by pixel: every output pixel taken from its
// taps and blended on its own. The window's scaler must draw exactly what this draws.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace window_test {

struct ReferenceTap {
	int first;
	int second;
	std::uint32_t weight;
};

inline std::vector<ReferenceTap> reference_taps(int source, int out)
{
	const int factor = std::max(1, out / source);
	const int enlarged = factor * source;
	std::vector<ReferenceTap> result(static_cast<std::size_t>(out));
	for (int i = 0; i < out; ++i) {
		const double u = std::max(0.0, (i + 0.5) * enlarged / out - 0.5);
		const int left = std::min(static_cast<int>(u), enlarged - 1);
		const int right = std::min(left + 1, enlarged - 1);
		const int first = left / factor;
		const int second = right / factor;
		const auto weight = static_cast<std::uint32_t>(std::lround((u - left) * 256));
		result[static_cast<std::size_t>(i)] = {first, second, first == second ? 0u : std::min(weight, 256u)};
	}
	return result;
}

inline std::uint32_t reference_blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
	if (weight == 0) {
		return a;
	}
	const std::uint32_t keep = 256 - weight;
	const std::uint32_t red_blue = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
	const std::uint32_t green = (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8) & 0x00FF00u;
	return 0xFF000000u | red_blue | green;
}

// Draws source_w x source_h indices through argb at out_w x out_h into out (out_pitch a row).
inline void reference_scale(int source_w, int source_h, int out_w, int out_h, const std::uint8_t* indices,
	const std::uint32_t* argb, std::uint32_t* out, int out_pitch)
{
	const auto columns = reference_taps(source_w, out_w);
	const auto rows = reference_taps(source_h, out_h);
	const auto widened = [&](int row, int x) {
		const ReferenceTap& c = columns[static_cast<std::size_t>(x)];
		const std::uint8_t* in = indices + static_cast<std::ptrdiff_t>(row) * source_w;
		return reference_blend(argb[in[c.first]], argb[in[c.second]], c.weight);
	};
	for (int y = 0; y < out_h; ++y) {
		const ReferenceTap& r = rows[static_cast<std::size_t>(y)];
		for (int x = 0; x < out_w; ++x) {
			out[static_cast<std::ptrdiff_t>(y) * out_pitch + x]
				= reference_blend(widened(r.first, x), widened(r.second, x), r.weight);
		}
	}
}

} // namespace window_test
