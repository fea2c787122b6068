#include "frontends/window/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// On x86-64 the blends are also built for AVX2, taken at run time where the processor has it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define WIDE_VECTORS [[gnu::target_clones("avx2", "default")]]
#else
#define WIDE_VECTORS
#endif

namespace window {

namespace {

// A whole row blended, weight of b in 1..256: each byte on its own in 16 bits (a level times
// 256 still fits), which the compiler turns into vector multiplies; then alpha FFh.
WIDE_VECTORS void blend_rows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t weight, std::uint32_t* out, int width)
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

constexpr int MostCopies = 6;

// Every column blended with its own weights, a byte at a time as blend_rows does: keep and
// take per byte (the column's weights four times over), then alpha FFh where the column blends
// (alpha per column: FF000000h or 0).
WIDE_VECTORS void blend_columns(const std::uint32_t* a, const std::uint32_t* b, const std::uint16_t* keep, const std::uint16_t* take,
	const std::uint32_t* alpha, std::uint32_t* out, int width)
{
	const auto* a_bytes = reinterpret_cast<const std::uint8_t*>(a);
	const auto* b_bytes = reinterpret_cast<const std::uint8_t*>(b);
	auto* out_bytes = reinterpret_cast<std::uint8_t*>(out);
	const std::size_t bytes = static_cast<std::size_t>(width) * 4;
	for (std::size_t i = 0; i < bytes; ++i) {
		out_bytes[i] = static_cast<std::uint8_t>((a_bytes[i] * keep[i] + b_bytes[i] * take[i]) >> 8);
	}
	for (int x = 0; x < width; ++x) {
		out[x] |= alpha[x];
	}
}

// A row blended with itself: each level times 256 - weight plus itself times weight is
// itself; only alpha becomes FFh.
void copy_opaque(const std::uint32_t* row, std::uint32_t* out, int width)
{
	for (int x = 0; x < width; ++x) {
		out[x] = row[x] | 0xFF000000u;
	}
}

// Each source pixel's colour Factor times over.
template <int Factor, class Colour>
void replicate(const Colour& colour, int source_w, std::uint32_t* row)
{
	for (int x = 0; x < source_w; ++x) {
		const std::uint32_t c = colour(x);
		for (int i = 0; i < Factor; ++i) {
			row[i] = c;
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
	// Copies are unrolled up to six times (1920 pixels of 320); beyond, the general way.
	if (column_factor_ > MostCopies) {
		column_factor_ = 0;
	}
	for (auto& row : scratch_) {
		row.assign(static_cast<std::size_t>(out_w), 0);
	}
	// Otherwise each row's two colours of every column are gathered and blended by weights
	// laid out a byte at a time.
	const auto width = static_cast<std::size_t>(out_w);
	gather_a_.assign(column_factor_ == 0 ? width : 0, 0);
	gather_b_.assign(column_factor_ == 0 ? width : 0, 0);
	column_keep_.assign(column_factor_ == 0 ? 4 * width : 0, 0);
	column_take_.assign(column_factor_ == 0 ? 4 * width : 0, 0);
	column_alpha_.assign(column_factor_ == 0 ? width : 0, 0);
	for (std::size_t x = 0; x < column_alpha_.size(); ++x) {
		const std::uint32_t weight = columns_[x].weight;
		for (std::size_t i = 0; i < 4; ++i) {
			column_keep_[4 * x + i] = static_cast<std::uint16_t>(256 - weight);
			column_take_[4 * x + i] = static_cast<std::uint16_t>(weight);
		}
		column_alpha_[x] = weight == 0 ? 0 : 0xFF000000u;
	}
}

template <class Colour>
void SharpScaler::widen(const Colour& colour, std::uint32_t* row) const
{
	switch (column_factor_) {
	case 1: replicate<1>(colour, source_w_, row); return;
	case 2: replicate<2>(colour, source_w_, row); return;
	case 3: replicate<3>(colour, source_w_, row); return;
	case 4: replicate<4>(colour, source_w_, row); return;
	case 5: replicate<5>(colour, source_w_, row); return;
	case 6: replicate<6>(colour, source_w_, row); return;
	default: break;
	}
	for (std::size_t x = 0; x < columns_.size(); ++x) {
		gather_a_[x] = colour(columns_[x].first);
		gather_b_[x] = colour(columns_[x].second);
	}
	blend_columns(gather_a_.data(), gather_b_.data(), column_keep_.data(), column_take_.data(), column_alpha_.data(),
		row, out_w_);
}

void SharpScaler::scale(const std::uint8_t* indices, const std::uint32_t* argb, std::uint32_t* out, int out_pitch) const
{
	scale_rows([&](int source_row, std::uint32_t* row) {
		const std::uint8_t* in = indices + static_cast<std::ptrdiff_t>(source_row) * source_w_;
		widen([&](int x) { return argb[in[x]]; }, row);
	}, [&](int first, int second) {
		return std::memcmp(indices + static_cast<std::ptrdiff_t>(first) * source_w_,
				   indices + static_cast<std::ptrdiff_t>(second) * source_w_, static_cast<std::size_t>(source_w_))
			== 0;
	}, out, out_pitch);
}

void SharpScaler::scale(const std::uint32_t* pixels, std::uint32_t* out, int out_pitch) const
{
	scale_rows([&](int source_row, std::uint32_t* row) {
		const std::uint32_t* in = pixels + static_cast<std::ptrdiff_t>(source_row) * source_w_;
		widen([&](int x) { return in[x]; }, row);
	}, [&](int first, int second) {
		return std::memcmp(pixels + static_cast<std::ptrdiff_t>(first) * source_w_,
				   pixels + static_cast<std::ptrdiff_t>(second) * source_w_,
				   static_cast<std::size_t>(source_w_) * sizeof(std::uint32_t))
			== 0;
	}, out, out_pitch);
}

template <class Widen, class SameRows>
void SharpScaler::scale_rows(const Widen& widen_row, const SameRows& same_rows, std::uint32_t* out, int out_pitch) const
{
	// Each source row is widened once, straight into the first output row that shows it
	// unblended, or into a scratch row when it is first needed for a blend; a source row equal
	// to the one above is not widened again but shares its widened row, and a blend of a row
	// with itself is that row. An output row equal to the one above is a copy of it. Widened
	// rows are kept by pointer: an output row is never written twice, and the two scratch rows
	// are never the ones both in use.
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
	const auto widen_to = [&](int source_row, std::uint32_t* row, int slot) -> const std::uint32_t* {
		const int other = 1 - slot;
		if (widened_source[other] == source_row - 1 && source_row > 0 && same_rows(source_row - 1, source_row)) {
			widened[slot] = widened[other];
		} else {
			widen_row(source_row, row);
			widened[slot] = row;
		}
		widened_source[slot] = source_row;
		return widened[slot];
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
			} else if (const std::uint32_t* widened_row = widen_to(r.first, line, slot_for(-1)); widened_row != line) {
				std::memcpy(line, widened_row, row_bytes);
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
		if (a == b) {
			copy_opaque(a, line, out_w_);
		} else {
			blend_rows(a, b, r.weight, line, out_w_);
		}
	}
}

} // namespace window
