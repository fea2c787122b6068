#pragma once
// A frame kept beyond its callback: the frame's own fields and copies of what it points at
// (the frame buffer or the text cells, the scanlines the beam read, and the writes it met), so that it can be shown,
// inspected or compared later. A copy made of the frame shown live and one made of the same
// frame reached again by a re-run compare equal when they are the same frame byte for byte.

#include <cstdint>
#include <vector>

#include "machine/vga/frame.h"

namespace frontends {

class FrameCopy {
public:
	FrameCopy() = default;
	explicit FrameCopy(const machine::Frame& frame);
	FrameCopy(const FrameCopy& other);
	FrameCopy& operator=(const FrameCopy& other);
	// Keeps frame instead, in the storage it has.
	void assign(const machine::Frame& frame);

	// The frame, its pointers to this copy's data.
	const machine::Frame& frame() const { return frame_; }

	friend bool operator==(const FrameCopy& a, const FrameCopy& b);

private:
	void point();

	machine::Frame frame_;
	std::vector<std::uint8_t> pixels_;
	std::vector<std::uint8_t> scanlines_;
	machine::TextCells cells_{};
	std::vector<machine::DacChange> changes_;
};

} // namespace frontends
