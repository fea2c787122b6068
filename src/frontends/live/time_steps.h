#pragma once
// Where the time controls' steps go, and which keys take them: pure rules, the same in every
// front end.

#include <cstdint>

#include "frontends/live/host_controls.h"
#include "frontends/live/phases.h"
#include "machine/clock.h"

namespace frontends {

// A second's step in frames: the frame whose start is nearest to a second of emulated time
// away, which is 70 frames at 70.086 Hz, the same both ways, so a second back and then
// forward comes back to the frame it started from.
constexpr std::uint64_t FramesInASecond = (machine::TicksPerSecond + machine::TicksPerFrame / 2) / machine::TicksPerFrame;
static_assert(FramesInASecond == 70);

// The frame on screen at emulated time t: the last one whose start is at or before t (frame
// 0 before the first).
constexpr std::uint64_t frame_on_screen_at(machine::Ticks t)
{
	return t < machine::FirstFrameAt ? 0 : (t - machine::FirstFrameAt) / machine::TicksPerFrame;
}

// Whether command is one of the time controls: a frame or a second back or forward, or the
// start of the phase on screen.
bool is_time_step(HostCommand command);

// The frame time step from frame shown goes to. A second is FramesInASecond frames; the
// start of the phase is the first frame of the phase shown is in, or, from that very frame,
// of the phase before. Frame 0 has none before it.
std::uint64_t step_target(std::uint64_t shown, HostCommand step, const PhaseLog& phases);

// What a key meant for the PC does while the PC is paused, in every front end: the time
// controls' keys step (Left and Right a frame, with Shift a second, Home the start of the
// phase: the grey keys' BIOS words, which Shift leaves alone, hence shifted), and any other
// key ends the pause and goes no further, as a PC's BIOS keeps the key that ends its pause.
// word is 0 for a key whose word the front end does not know yet (a key that gives text).
HostCommand paused_key(std::uint16_t word, bool shifted);

} // namespace frontends
