#pragma once
// Sharp scaling of a palette-indexed picture to any size, on the CPU: the picture is enlarged
// by whole factors without smoothing, and only the last, fractional step blends neighbours.
// Pixels keep hard edges and the same size everywhere, where plain nearest-neighbour
// scaling would make some rows and columns a pixel wider than others.

#include <cstdint>
#include <vector>

namespace window {

class SharpScaler {
public:
	// Prepares for source_w x source_h pictures drawn at out_w x out_h.
	void configure(int source_w, int source_h, int out_w, int out_h);

	// Draws indices through argb (0xAARRGGBB per index) into out, out_pitch pixels a row.
	// Blended pixels are opaque (alpha FFh).
	void scale(const std::uint8_t* indices, const std::uint32_t* argb, std::uint32_t* out, int out_pitch) const;
	// Draws a picture of colours (0xAARRGGBB) into out.
	void scale(const std::uint32_t* pixels, std::uint32_t* out, int out_pitch) const;

	int out_width() const { return out_w_; }
	int out_height() const { return out_h_; }

private:
	// One output column or row: a blend of source pixels first and second, weight of second
	// in 0..256.
	struct Tap {
		int first;
		int second;
		std::uint32_t weight;
	};
	static std::vector<Tap> taps(int source, int out);

	// One source row into an output-wide row, colour(x) the colour of its column x.
	template <class Colour>
	void widen(const Colour& colour, std::uint32_t* row) const;
	// The rows of the output, each source row widened by widen(source_row, row);
	// same_rows(first, second) tells two source rows alike.
	template <class Widen, class SameRows>
	void scale_rows(const Widen& widen, const SameRows& same_rows, std::uint32_t* out, int out_pitch) const;

	int source_w_ = 0;
	int source_h_ = 0;
	int out_w_ = 0;
	int out_h_ = 0;
	// Output columns per source column when the width is a whole multiple, else 0.
	int column_factor_ = 0;
	std::vector<Tap> columns_;
	std::vector<Tap> rows_;
	mutable std::vector<std::uint32_t> scratch_[2];
	// For widths that are not whole multiples: a row's two colours of each column, and the
	// columns' weights a byte at a time (256 - weight, weight) and alpha (FF000000h if blended).
	mutable std::vector<std::uint32_t> gather_a_;
	mutable std::vector<std::uint32_t> gather_b_;
	std::vector<std::uint16_t> column_keep_;
	std::vector<std::uint16_t> column_take_;
	std::vector<std::uint32_t> column_alpha_;
};

} // namespace window
