/*
 * Turns mode sets and key events into a rising list of frame numbers, which start_of searches.
 */
#include "frontends/live/phases.h"

#include <algorithm>

#include "machine/machine.h"

namespace frontends {

void PhaseLog::mode_set(const machine::Machine& machine, std::uint16_t, bool done)
{
	if (done) {
		begin(machine.now());
	}
}

void PhaseLog::key_read(machine::Ticks t, std::uint8_t)
{
	begin(t);
	// Another phase needs a test that finds no key first.
	last_test_waiting_ = true;
}

void PhaseLog::key_test(machine::Ticks t, bool waiting)
{
	if (waiting && !last_test_waiting_) {
		begin(t);
	}
	last_test_waiting_ = waiting;
}

void PhaseLog::begin(machine::Ticks t)
{
	// What the program does from t on shows first in the frame handed over next.
	const std::uint64_t frame
		= t <= machine::FirstFrameAt ? 0 : (t - machine::FirstFrameAt) / machine::TicksPerFrame + 1;
	// Several events before one frame make one phase.
	if (starts_.back() != frame) {
		starts_.push_back(frame);
	}
}

std::uint64_t PhaseLog::start_of(std::uint64_t frame) const
{
	// The leading 0 guarantees an entry before after: with starts 0 and 40, frame 39 gives 0 and
	// frame 40 gives 40.
	const auto after = std::upper_bound(starts_.begin(), starts_.end(), frame);
	return *(after - 1);
}

} // namespace frontends
