#pragma once
// Emulated time. The machine counts ticks of a fifth of a VGA dot; the dot clock runs at
// 25.1748912 MHz, which makes 800-dot lines of 31.778 us and 449-line frames at exactly
// 70.086 Hz: 125,874,456 ticks a second, 4.3 ppm below a fifth of the nominal 25.175 MHz
// (125,875,000), so that a frame is a whole number of ticks and 70,086 frames last exactly
// 1,000 s. Nothing in the machine reads the host's clock.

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

// The picture: 400 visible lines of 640 dots; vertical sync on lines 412 and 413. A frame
// period begins with its first visible line (line 0) and a line with its first visible dot
// (dot 0): lines 0-399 are shown, 400-411 are the bottom border and blanking, 412-413 the
// sync, 414-448 blanking and the top border; dots 640-799 of every line are the horizontal
// blanking, border and sync.
constexpr int VisibleLines = 400;
constexpr int VisibleDots = 640;
constexpr int VsyncFirstLine = 412;
constexpr int VsyncLastLine = 413;

// Text mode clocks its 9-dot character cells at 28.322 MHz: 900 dots a line, of which 720
// are shown. The line lasts the same 31.778 us (the two crystals differ by 0.00044%, which
// is not modelled), so a text dot is 40/9 ticks and text dot d of a line begins at tick
// ceil(40 d / 9) of it.
constexpr int TextVisibleDots = 720;
constexpr int TextDotsPerLine = 900;
static_assert(TicksPerLine * 9 == 40 * TextDotsPerLine);

// A frame is composed, and handed to the front end, as its vertical sync begins.
constexpr Ticks FirstFrameAt = TicksPerLine * VsyncFirstLine;

constexpr Ticks frame_start(std::uint64_t frame)
{
	return FirstFrameAt + frame * TicksPerFrame;
}

// Whole microseconds, rounded to nearest. The whole seconds are counted apart, so that the
// product stays within 64 bits at any time (t * 10^6 alone would pass 2^64 after 146,549 s).
constexpr std::uint64_t to_microseconds(Ticks t)
{
	return t / TicksPerSecond * 1'000'000 + (t % TicksPerSecond * 1'000'000 + TicksPerSecond / 2) / TicksPerSecond;
}
static_assert(to_microseconds(TicksPerSecond * 9'999'999 + TicksPerSecond / 2) == 9'999'999'500'000);

constexpr double to_seconds(Ticks t)
{
	return static_cast<double>(t) / static_cast<double>(TicksPerSecond);
}

// By default a port access (or a BIOS or DOS call) takes 430 ticks, 3.416 us: a 256-entry
// palette upload of 1,024 port writes then lasts 3.5 ms, as on a machine of the period.
constexpr Ticks DefaultIoTicks = 430;

} // namespace machine
