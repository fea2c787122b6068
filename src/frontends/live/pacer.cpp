#include "frontends/live/pacer.h"

#include <thread>

namespace frontends {

TimeSource::Nanoseconds SteadyTimeSource::now()
{
	return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
		.count();
}

void SteadyTimeSource::sleep_until(Nanoseconds t)
{
	std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(t)));
}

std::int64_t Pacer::real_time_of(machine::Ticks t) const
{
	// Ticks to nanoseconds without overflow for runs of many hours: whole seconds apart.
	const machine::Ticks since = t - anchor_ticks_;
	const auto seconds = static_cast<std::int64_t>(since / machine::TicksPerSecond);
	const auto rest = static_cast<std::int64_t>(since % machine::TicksPerSecond);
	return anchor_ns_
		+ (seconds * 4'000'000'000 + rest * 4'000'000'000 / static_cast<std::int64_t>(machine::TicksPerSecond))
		/ quarters_;
}

bool Pacer::wait_until(machine::Ticks t)
{
	const std::int64_t now = time_.now();
	if (!anchored_ || t < anchor_ticks_) {
		anchored_ = true;
		anchor_ticks_ = t;
		anchor_ns_ = now;
		return true;
	}
	const std::int64_t due = real_time_of(t);
	if (now - due > max_lag_ns_) {
		// A stall: give the lost time up instead of catching up in a burst.
		++resyncs_;
		anchor_ticks_ = t;
		anchor_ns_ = now;
		return true;
	}
	if (due > now) {
		time_.sleep_until(due);
		return true;
	}
	const std::int64_t frame_ns = static_cast<std::int64_t>(machine::TicksPerFrame) * 1'000'000'000
		/ static_cast<std::int64_t>(machine::TicksPerSecond);
	return now - due <= frame_ns;
}

} // namespace frontends
