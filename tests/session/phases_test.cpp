// Where the show's phases begin, as the machine sees them.

#include <gtest/gtest.h>

#include "frontends/session/key_script.h"
#include "frontends/live/phases.h"
#include "frontends/live/seek.h"
#include "show/main.h"

namespace {

std::uint64_t first_frame_after(double seconds)
{
	const auto t = static_cast<machine::Ticks>(seconds * static_cast<double>(machine::TicksPerSecond));
	return (t - machine::FirstFrameAt) / machine::TicksPerFrame + 1;
}

TEST(Phases, TheShowsPhasesBeginAtItsModeSetsKeysAndTheEndsOfItsKeyLoops)
{
	machine::Machine m;
	frontends::PhaseLog phases;
	m.add_observer(&phases);
	frontends::type_keys(m, std::get<std::vector<frontends::ScriptedKey>>(
								frontends::parse_key_script("Enter@1 Space@4 Space@7 x@12")));
	ASSERT_EQ(m.run(show::main).status, 'x');
	const auto& starts = phases.starts();
	// The opening screen; mode 13h and the fade-in from the Enter; the cross-fade from the
	// Space; the blue cycling from the key read after it; the cross-fade to fire from the
	// second Space (the forward cycling and the fade-out follow with no sign the machine
	// sees); the closing screen; its key.
	ASSERT_EQ(starts.size(), 7u);
	EXPECT_EQ(starts[0], 0u);
	EXPECT_EQ(starts[1], first_frame_after(1));
	EXPECT_GE(starts[2], first_frame_after(4));
	EXPECT_LE(starts[2], first_frame_after(4) + 1);
	// The cross-fade: 128 uploads of 3.5 ms.
	EXPECT_NEAR(static_cast<double>(starts[3] - starts[2]), 128 * 3.5 * 0.070086, 2);
	EXPECT_LE(starts[4], first_frame_after(7) + 1);
	EXPECT_EQ(starts[6], first_frame_after(12));
	struct Case {
		std::uint64_t frame;
		std::size_t phase;
	};
	for (const Case c : {Case{0, 0}, {69, 0}, {70, 1}, {200, 1}, {starts[2], 2}, {starts[3] - 1, 2}, {starts[3], 3},
			 {starts[5] - 1, 4}, {starts[5] + 10, 5}, {5000, 6}}) {
		EXPECT_EQ(phases.start_of(c.frame), starts[c.phase]) << c.frame;
	}
}

} // namespace
