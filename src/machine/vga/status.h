#pragma once
// Input Status #1 (3DAh, colour), computed from the clock.
//   bit 0  display disabled: horizontal or vertical blanking
//   bit 3  vertical sync (lines 412 and 413)
// The other bits read 0. Not emulated: resetting the attribute controller's flip-flop.

#include <cstdint>

#include "machine/clock.h"

namespace machine {

constexpr std::uint16_t InputStatus1Port = 0x3DA;

constexpr std::uint8_t input_status_1(Ticks now)
{
	// Read at every turn of a program's retrace wait: the place in the frame and in the line,
	// then compares.
	const auto in_frame = static_cast<std::uint32_t>(now % TicksPerFrame);
	const bool vsync = in_frame >= VsyncFirstLine * TicksPerLine && in_frame < (VsyncLastLine + 1) * TicksPerLine;
	const bool disabled = in_frame >= VisibleLines * TicksPerLine || in_frame % TicksPerLine >= VisibleDots * TicksPerDot;
	return static_cast<std::uint8_t>((vsync ? 0x08 : 0) | (disabled ? 0x01 : 0));
}

} // namespace machine
