#include "frontends/live/time_controls.h"

#include <cstdio>
#include <utility>

namespace frontends {

TimeControls::TimeControls(Session& session, machine::ProgramEntry program)
	: timeline_(session, std::move(program))
{
	timeline_.on_power_on([this](machine::Machine& machine) {
		// A re-run finds the phases again as it passes them.
		phases_ = PhaseLog();
		machine.add_observer(&phases_);
		for (machine::Observer* observer : observers_) {
			machine.add_observer(observer);
		}
	});
	// Going back to a checkpoint finds the phases as they stood there.
	timeline_.on_checkpoint([this]() -> Checkpoints::PutBack { return [this, kept = phases_] { phases_ = kept; }; });
}

std::optional<machine::RunResult> TimeControls::run(machine::FrontEnd& front_end)
{
	return timeline_.run(front_end);
}

bool TimeControls::passing(const machine::Frame& frame)
{
	timeline_.frame(frame);
	if (ahead_ && frame.number < *ahead_) {
		return true;
	}
	ahead_.reset();
	return false;
}

TimeControls::Step TimeControls::step(machine::Machine& machine, std::uint64_t shown, HostCommand step)
{
	const std::uint64_t target = step_target(shown, step, phases_);
	if (target == shown) {
		return {};
	}
	used_ = true;
	if (target > shown) {
		// Ahead: the run goes on to it. The next frame just comes.
		if (target > shown + 1) {
			ahead_ = target;
		}
		return {Outcome::Leave, {}};
	}
	if (std::string why = timeline_.go_to(machine, target); !why.empty()) {
		return {Outcome::Stay, std::move(why)};
	}
	return {Outcome::Leave, {}};
}

TimeControls::Outcome TimeControls::go_on(machine::Machine& machine, std::uint64_t shown)
{
	if (!timeline_.in_the_past(shown)) {
		return Outcome::Stay;
	}
	return timeline_.go_on(machine, shown) ? Outcome::Leave : Outcome::Stay;
}

std::string TimeControls::position(std::uint64_t number, machine::Ticks time) const
{
	// Hundredths of a second would repeat over two frames; milliseconds never do.
	char text[64];
	const std::uint64_t ms = (time * 1000 + machine::TicksPerSecond / 2) / machine::TicksPerSecond;
	std::snprintf(text, sizeof text, "frame %llu  %llu.%03llu s%s", static_cast<unsigned long long>(number),
		static_cast<unsigned long long>(ms / 1000), static_cast<unsigned long long>(ms % 1000),
		timeline_.in_the_past(number) ? "  (past)" : "");
	return text;
}

} // namespace frontends
