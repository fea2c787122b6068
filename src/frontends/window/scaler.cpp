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

// A whole row blended, weight of b in 1..256: each byte on its own in 16 bits (a level times
// 256 still fits), which the compiler turns into vector multiplies; then alpha FFh.
void blend_rows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight, std::uint32_t* out, int width)
{
	const auto keep = static_cast<std::uint16_t>(256 - weight);
	const auto take = static_cast<std::uint16_t>(weight);
	const auto* a_bytes = reinterpret_cast<const std::uint8_t*>(a);
	const auto* b_bytes = reinterpret_cast<const std::uint8_t*>(b);
	auto* out_bytes = reinterpret_cast<std::uint8_t*>(out);
	const std::size_t bytes = static_cast<std::size_t>(width) * 4;
	for (std::size_t i = 0; i < bytes; ++i) {
		out_bytes[i] = static_cast<std::uint8_t>((a_bytes[i] * keep + b_bytes[i] * take) >> 8);
	}
	for (int x = 0; x < width; ++x) {
		out[x] |= 0xFF000000u;
	}
}

// Each source pixel's colour Factor times over.
template <int Factor>
void replicate(const std::uint8_t* in, int source_w, const std::uint32_t* argb, std::uint32_t* row)
{
	for (int x = 0; x < source_w; ++x) {
		const std::uint32_t colour = argb[in[x]];
		for (int i = 0; i < Factor; ++i) {
			row[i] = colour;
		}
		row += Factor;
	}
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
	// A width that is a whole multiple needs no blending across: every column is a copy.
	column_factor_ = out_w % source_w == 0 ? out_w / source_w : 0;
	for (int x = 0; x < out_w && column_factor_ != 0; ++x) {
		const Tap& c = columns_[static_cast<std::size_t>(x)];
		if (c.weight != 0 || c.first != x / column_factor_) {
			column_factor_ = 0;
		}
	}
	for (auto& row : scratch_) {
		row.assign(static_cast<std::size_t>(out_w), 0);
	}
}

void SharpScaler::widen(const std::uint8_t* in, const std::uint32_t* argb, std::uint32_t* row) const
{
	switch (column_factor_) {
	case 1: replicate<1>(in, source_w_, argb, row); return;
	case 2: replicate<2>(in, source_w_, argb, row); return;
	case 3: replicate<3>(in, source_w_, argb, row); return;
	case 4: replicate<4>(in, source_w_, argb, row); return;
	case 5: replicate<5>(in, source_w_, argb, row); return;
	case 6: replicate<6>(in, source_w_, argb, row); return;
	default: break;
	}
	for (std::size_t x = 0; x < columns_.size(); ++x) {
		const Tap& c = columns_[x];
		row[x] = c.weight == 0 ? argb[in[c.first]] : blend(argb[in[c.first]], argb[in[c.second]], c.weight);
	}
}

void SharpScaler::scale(const std::uint8_t* indices, const std::uint32_t* argb, std::uint32_t* out, int out_pitch) const
{
	scale_rows([&](int source_row, std::uint32_t* row) {
		widen(indices + static_cast<std::ptrdiff_t>(source_row) * source_w_, argb, row);
	}, out, out_pitch);
}

void SharpScaler::scale(const std::uint32_t* pixels, std::uint32_t* out, int out_pitch) const
{
	scale_rows([&](int source_row, std::uint32_t* row) {
		const std::uint32_t* in = pixels + static_cast<std::ptrdiff_t>(source_row) * source_w_;
		for (std::size_t x = 0; x < columns_.size(); ++x) {
			const Tap& c = columns_[x];
			row[x] = c.weight == 0 ? in[c.first] : blend(in[c.first], in[c.second], c.weight);
		}
	}, out, out_pitch);
}

template <class Widen>
void SharpScaler::scale_rows(const Widen& widen_row, std::uint32_t* out, int out_pitch) const
{
	// Each source row is widened once, straight into the first output row that shows it
	// unblended, or into a scratch row when it is first needed for a blend; an output row
	// equal to the one above is a copy of it. Widened rows are kept by pointer: an output row
	// is never written twice, and the two scratch rows are never the ones both in use.
	const auto row_bytes = static_cast<std::size_t>(out_w_) * sizeof(std::uint32_t);
	const std::uint32_t* widened[2] = {nullptr, nullptr};
	int widened_source[2] = {-1, -1};
	const auto find = [&](int source_row) -> const std::uint32_t* {
		for (int i = 0; i < 2; ++i) {
			if (widened_source[i] == source_row) {
				return widened[i];
			}
		}
		return nullptr;
	};
	// The slot a newly widened row takes: not the one holding keep (a row still needed, or
	// -1 for none); else the lower row's, as rows are drawn downwards (an empty slot is -1).
	const auto slot_for = [&](int keep) {
		if (keep >= 0 && widened_source[0] == keep) {
			return 1;
		}
		if (keep >= 0 && widened_source[1] == keep) {
			return 0;
		}
		return widened_source[0] < widened_source[1] ? 0 : 1;
	};
	const auto widen_to = [&](int source_row, std::uint32_t* row, int slot) {
		widen_row(source_row, row);
		widened[slot] = row;
		widened_source[slot] = source_row;
		return row;
	};
	// Into the scratch row the other slot is not using.
	const auto widen_to_scratch = [&](int source_row, int keep) {
		const int slot = slot_for(keep);
		std::uint32_t* row = widened[1 - slot] == scratch_[0].data() ? scratch_[1].data() : scratch_[0].data();
		return widen_to(source_row, row, slot);
	};
	const Tap* previous = nullptr;
	for (int y = 0; y < out_h_; ++y) {
		const Tap& r = rows_[static_cast<std::size_t>(y)];
		std::uint32_t* line = out + static_cast<std::ptrdiff_t>(y) * out_pitch;
		if (previous != nullptr && previous->first == r.first && previous->second == r.second
			&& previous->weight == r.weight) {
			std::memcpy(line, line - out_pitch, row_bytes);
			continue;
		}
		previous = &r;
		if (r.weight == 0) {
			if (const std::uint32_t* row = find(r.first)) {
				std::memcpy(line, row, row_bytes);
			} else {
				widen_to(r.first, line, slot_for(-1));
			}
			continue;
		}
		const std::uint32_t* a = find(r.first);
		if (a == nullptr) {
			a = widen_to_scratch(r.first, r.second);
		}
		const std::uint32_t* b = find(r.second);
		if (b == nullptr) {
			b = widen_to_scratch(r.second, r.first);
		}
		blend_rows(a, b, r.weight, line, out_w_);
	}
}

} // namespace window
