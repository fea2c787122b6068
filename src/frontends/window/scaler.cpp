#include "frontends/window/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace window {

namespace {

std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
	if (weight == 0) {
		return a;
	}
	const std::uint32_t keep = 256 - weight;
	const std::uint32_t red_blue = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
	const std::uint32_t green = (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8) & 0x00FF00u;
	return 0xFF000000u | red_blue | green;
}

} // namespace

std::vector<SharpScaler::Tap> SharpScaler::taps(int source, int out)
{
	// The whole-factor enlargement, and where each output pixel's centre falls in it.
	const int factor = std::max(1, out / source);
	const int enlarged = factor * source;
	std::vector<Tap> result(static_cast<std::size_t>(out));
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

void SharpScaler::configure(int source_w, int source_h, int out_w, int out_h)
{
	if (source_w == source_w_ && source_h == source_h_ && out_w == out_w_ && out_h == out_h_) {
		return;
	}
	source_w_ = source_w;
	source_h_ = source_h;
	out_w_ = out_w;
	out_h_ = out_h;
	columns_ = taps(source_w, out_w);
	rows_ = taps(source_h, out_h);
	row_a_.assign(static_cast<std::size_t>(out_w), 0);
	row_b_.assign(static_cast<std::size_t>(out_w), 0);
}

void SharpScaler::scale(const std::uint8_t* indices, const std::uint32_t* argb, std::uint32_t* out, int out_pitch) const
{
	// Each source row is widened once into row_a_ (row_b_ holds the one below, for the rows
	// that blend two); output rows equal to the one before are copied.
	int row_a_source = -1;
	int row_b_source = -1;
	const auto widen = [&](int source_row, std::vector<std::uint32_t>& row) {
		const std::uint8_t* in = indices + static_cast<std::ptrdiff_t>(source_row) * source_w_;
		for (std::size_t x = 0; x < columns_.size(); ++x) {
			const Tap& c = columns_[x];
			row[x] = c.weight == 0 ? argb[in[c.first]] : blend(argb[in[c.first]], argb[in[c.second]], c.weight);
		}
	};
	const Tap* previous = nullptr;
	for (int y = 0; y < out_h_; ++y) {
		const Tap& r = rows_[static_cast<std::size_t>(y)];
		std::uint32_t* line = out + static_cast<std::ptrdiff_t>(y) * out_pitch;
		if (previous != nullptr && previous->first == r.first && previous->second == r.second
			&& previous->weight == r.weight) {
			std::memcpy(line, line - out_pitch, static_cast<std::size_t>(out_w_) * sizeof(std::uint32_t));
			continue;
		}
		previous = &r;
		if (row_a_source != r.first) {
			if (row_b_source == r.first) {
				std::swap(row_a_, row_b_);
				std::swap(row_a_source, row_b_source);
			} else {
				widen(r.first, row_a_);
				row_a_source = r.first;
			}
		}
		if (r.weight == 0) {
			std::memcpy(line, row_a_.data(), static_cast<std::size_t>(out_w_) * sizeof(std::uint32_t));
			continue;
		}
		if (row_b_source != r.second) {
			widen(r.second, row_b_);
			row_b_source = r.second;
		}
		for (int x = 0; x < out_w_; ++x) {
			line[x] = blend(row_a_[static_cast<std::size_t>(x)], row_b_[static_cast<std::size_t>(x)], r.weight);
		}
	}
}

} // namespace window
