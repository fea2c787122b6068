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
	const Ticks in_frame = now % TicksPerFrame;
	const auto line = static_cast<int>(in_frame / TicksPerLine);
	const auto dot = static_cast<int>(in_frame % TicksPerLine / TicksPerDot);
	const bool vsync = line >= VsyncFirstLine && line <= VsyncLastLine;
	const bool disabled = line >= VisibleLines || dot >= VisibleDots;
	return static_cast<std::uint8_t>((vsync ? 0x08 : 0) | (disabled ? 0x01 : 0));
}

} // namespace machine
