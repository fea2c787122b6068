#pragma once
// Emulated time. The machine counts ticks of a fifth of a VGA dot; the dot clock runs at
// 25.1748912 MHz, which makes 800-dot lines of 31.778 us and 449-line frames at exactly
// 70.086 Hz. Nothing in the machine reads the host's clock.

#include <cstdint>

namespace machine {

using Ticks = std::uint64_t;

constexpr Ticks TicksPerSecond = 125'874'456;
constexpr Ticks TicksPerDot = 5;
constexpr int DotsPerLine = 800;
constexpr Ticks TicksPerLine = TicksPerDot * DotsPerLine;
constexpr int LinesPerFrame = 449;
constexpr Ticks TicksPerFrame = TicksPerLine * LinesPerFrame;
static_assert(TicksPerFrame * 70'086 == TicksPerSecond * 1'000);

// The picture: 400 visible lines of 640 dots; vertical sync on lines 412 and 413.
constexpr int VisibleLines = 400;
constexpr int VisibleDots = 640;
constexpr int VsyncFirstLine = 412;
constexpr int VsyncLastLine = 413;

// A frame is composed, and handed to the front end, as its vertical sync begins.
constexpr Ticks FirstFrameAt = TicksPerLine * VsyncFirstLine;

constexpr Ticks frame_start(std::uint64_t frame)
{
	return FirstFrameAt + frame * TicksPerFrame;
}

// Whole microseconds, rounded to nearest.
constexpr std::uint64_t to_microseconds(Ticks t)
{
	return (t * 1'000'000 + TicksPerSecond / 2) / TicksPerSecond;
}

constexpr double to_seconds(Ticks t)
{
	return static_cast<double>(t) / static_cast<double>(TicksPerSecond);
}

// By default a port access (or a BIOS or DOS call) takes 430 ticks, 3.416 us: a 256-entry
// palette upload of 1,024 port writes then lasts 3.5 ms, as on a machine of the period.
constexpr Ticks DefaultIoTicks = 430;

} // namespace machine
