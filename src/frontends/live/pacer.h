#pragma once
// Keeps emulated time in step with real time for the live front ends. At every frame the front
// end asks the pacer to wait until real time has reached the frame's emulated time; the pacer
// sleeps (it never spins) and never lets the two drift apart: the schedule is absolute, so a
// late frame is made up by not sleeping before the next ones. After a stall longer than the
// bounded skip (the host was suspended, the window was dragged) it takes up the schedule
// afresh from now, rather than racing through the lost time.

#include <chrono>
#include <cstdint>

#include "machine/clock.h"

namespace frontends {

// Where real time comes from: the host's steady clock, or a test's.
class TimeSource {
public:
	using Nanoseconds = std::int64_t;
	virtual ~TimeSource() = default;
	virtual Nanoseconds now() = 0;
	virtual void sleep_until(Nanoseconds t) = 0;
};

class SteadyTimeSource : public TimeSource {
public:
	Nanoseconds now() override;
	void sleep_until(Nanoseconds t) override;
};

class Pacer {
public:
	// max_lag: how far real time may run ahead of emulated time before the schedule is taken
	// up afresh.
	explicit Pacer(TimeSource& time, std::int64_t max_lag_ns = 100'000'000) : time_(time), max_lag_ns_(max_lag_ns) {}

	// Sleeps until real time has reached emulated time t. Returns false when the frame at t is
	// already more than a frame late: the front end may skip showing it.
	bool wait_until(machine::Ticks t);

	// Stops the schedule (a pause): the next wait_until takes it up afresh.
	void restart() { anchored_ = false; }

	// Runs emulated time this many times faster than real time from the next frame on.
	void set_speed(int times) { set_quarters(times < 1 ? 4 : times * 4); }
	int speed() const { return quarters_ < 4 ? 1 : quarters_ / 4; }

	// Runs emulated time at quarters fourths of real time from the next frame on: 1 a
	// quarter as fast (slow motion), 4 real time, 16 four times as fast.
	void set_quarters(int quarters)
	{
		quarters_ = quarters < 1 ? 1 : quarters;
		anchored_ = false;
	}
	int quarters() const { return quarters_; }

	// How many times a stall made the pacer give up lost time.
	int resyncs() const { return resyncs_; }

private:
	std::int64_t real_time_of(machine::Ticks t) const;

	TimeSource& time_;
	std::int64_t max_lag_ns_;
	bool anchored_ = false;
	machine::Ticks anchor_ticks_ = 0;
	std::int64_t anchor_ns_ = 0;
	int resyncs_ = 0;
	int quarters_ = 4;
};

} // namespace frontends
