#include <gtest/gtest.h>

#include <vector>

#include "frontends/live/pacer.h"

namespace frontends {
namespace {

using machine::TicksPerFrame;
using machine::TicksPerSecond;

// A clock that only moves when told to, and records the sleeps asked of it.
class FakeTime : public TimeSource {
public:
	Nanoseconds t = 1'000'000'000;
	std::vector<Nanoseconds> sleeps;
	Nanoseconds now() override { return t; }
	void sleep_until(Nanoseconds until) override
	{
		sleeps.push_back(until - t);
		t = until;
	}
};

constexpr std::int64_t FrameNs = 14'268'185; // 1 / 70.086 s, rounded down

TEST(Pacer, SleepsToEachFrameOnAnAbsoluteSchedule)
{
	FakeTime time;
	Pacer pacer(time);
	const std::int64_t start = time.t;
	for (std::uint64_t n = 0; n <= 70'086; ++n) {
		// Each frame costs the host a millisecond of work.
		EXPECT_TRUE(pacer.wait_until(n * TicksPerFrame));
		time.t += 1'000'000;
	}
	// 70,086 frames later exactly 1,000 s have passed: no drift from rounding.
	EXPECT_EQ(time.t - 1'000'000 - start, 1'000'000'000'000);
	EXPECT_NEAR(static_cast<double>(time.sleeps[5]), static_cast<double>(FrameNs - 1'000'000), 1.0);
}

TEST(Pacer, ALateFrameIsMadeUpByTheNextOnesWithoutSleeping)
{
	FakeTime time;
	Pacer pacer(time);
	pacer.wait_until(0);
	time.t += 3 * FrameNs / 2; // the host was busy for a frame and a half
	EXPECT_TRUE(pacer.wait_until(TicksPerFrame)) << "half a frame late can still be shown";
	EXPECT_TRUE(time.sleeps.empty());
	EXPECT_TRUE(pacer.wait_until(2 * TicksPerFrame));
	ASSERT_EQ(time.sleeps.size(), 1u);
	EXPECT_NEAR(static_cast<double>(time.sleeps[0]), FrameNs / 2.0, 2.0);
}

TEST(Pacer, FramesMoreThanAFrameLateMayBeSkipped)
{
	FakeTime time;
	Pacer pacer(time);
	pacer.wait_until(0);
	time.t += 50'000'000;
	EXPECT_FALSE(pacer.wait_until(TicksPerFrame));
	EXPECT_FALSE(pacer.wait_until(2 * TicksPerFrame));
	EXPECT_TRUE(pacer.wait_until(4 * TicksPerFrame));
	EXPECT_EQ(pacer.resyncs(), 0);
}

TEST(Pacer, AStallBeyondTheBoundedSkipIsGivenUpNotCaughtUp)
{
	FakeTime time;
	Pacer pacer(time);
	pacer.wait_until(0);
	time.t += 5'000'000'000; // suspended for five seconds
	EXPECT_TRUE(pacer.wait_until(TicksPerFrame));
	EXPECT_EQ(pacer.resyncs(), 1);
	// From here the schedule runs afresh: the next frame is a full frame away.
	pacer.wait_until(2 * TicksPerFrame);
	ASSERT_EQ(time.sleeps.size(), 1u);
	EXPECT_NEAR(static_cast<double>(time.sleeps[0]), static_cast<double>(FrameNs), 2.0);
}

TEST(Pacer, RestartTakesUpTheScheduleAfterAPause)
{
	FakeTime time;
	Pacer pacer(time);
	pacer.wait_until(0);
	time.t += 60'000'000; // paused, with less than the bounded skip gone
	pacer.restart();
	EXPECT_TRUE(pacer.wait_until(TicksPerFrame));
	EXPECT_TRUE(pacer.wait_until(2 * TicksPerFrame));
	ASSERT_EQ(time.sleeps.size(), 1u);
	EXPECT_NEAR(static_cast<double>(time.sleeps[0]), static_cast<double>(FrameNs), 2.0);
}

TEST(Pacer, FastForwardRunsEmulatedTimeFasterFromTheNextFrame)
{
	FakeTime time;
	Pacer pacer(time);
	pacer.wait_until(0);
	pacer.set_speed(4);
	pacer.wait_until(TicksPerFrame);
	for (std::uint64_t n = 2; n <= 5; ++n) {
		pacer.wait_until(n * TicksPerFrame);
	}
	ASSERT_EQ(time.sleeps.size(), 4u);
	EXPECT_NEAR(static_cast<double>(time.sleeps[3]), FrameNs / 4.0, 2.0);
	pacer.set_speed(1);
	pacer.wait_until(6 * TicksPerFrame);
	pacer.wait_until(7 * TicksPerFrame);
	EXPECT_NEAR(static_cast<double>(time.sleeps.back()), static_cast<double>(FrameNs), 2.0);
}

// The edges of lateness, for a frame due exactly a second after the first: a frame late by
// a frame at most may still be shown, and only a lateness beyond the bounded skip (100 ms
// here) gives the lost time up.
TEST(Pacer, TheEdgesOfAFrameLateAndOfAStall)
{
	const std::int64_t frame_ns = static_cast<std::int64_t>(TicksPerFrame) * 1'000'000'000
		/ static_cast<std::int64_t>(TicksPerSecond);
	struct Case {
		std::int64_t late_ns;
		bool shown;
		int resyncs;
	};
	const Case cases[] = {
		{frame_ns, true, 0},
		{frame_ns + 1, false, 0},
		{100'000'000, false, 0},
		{100'000'001, true, 1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.late_ns);
		FakeTime time;
		Pacer pacer(time, 100'000'000);
		const std::int64_t start = time.t;
		pacer.wait_until(0);
		time.t = start + 1'000'000'000 + c.late_ns;
		EXPECT_EQ(pacer.wait_until(TicksPerSecond), c.shown);
		EXPECT_EQ(pacer.resyncs(), c.resyncs);
		EXPECT_TRUE(time.sleeps.empty());
	}
}

} // namespace
} // namespace frontends
