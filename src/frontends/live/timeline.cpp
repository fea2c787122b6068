#include "frontends/live/timeline.h"

#include <algorithm>
#include <utility>

#include "frontends/live/seek.h"

namespace frontends {

Timeline::Timeline(Session& session, machine::ProgramEntry program) : session_(session), program_(std::move(program))
{
	// A re-run types every key of the run again.
	session_.key_log().enable();
}

std::optional<machine::RunResult> Timeline::run(machine::FrontEnd& front_end)
{
	for (bool first = true;; first = false) {
		// The last run's machine goes before the next one is made: only one runs at a time.
		machine_.reset();
		machine_ = std::make_unique<machine::Machine>(session_.settings().machine);
		machine::Machine& machine = *machine_;
		std::optional<FastForward> forward;
		if (target_) {
			forward.emplace(front_end, *target_);
		}
		machine.set_front_end(forward ? static_cast<machine::FrontEnd*>(&*forward) : &front_end);
		if (on_power_on_) {
			on_power_on_(machine);
		}
		if (first) {
			if (!session_.start(machine)) {
				return std::nullopt;
			}
		} else {
			session_.restart(machine);
			// Every key of the run again, at the time it reached the machine.
			type_keys(machine, session_.key_log().keys());
		}
		arrived_ = std::exchange(target_, std::nullopt);
		const machine::RunResult result = machine.run(program_);
		if (!target_) {
			return result;
		}
	}
}

std::string Timeline::go_to(machine::Machine& machine, std::uint64_t target)
{
	if (std::string why = rerun_unavailable(); !why.empty()) {
		return why;
	}
	session_.going_back(machine);
	target_ = target;
	machine.stop(0, "");
	return {};
}

bool Timeline::go_on(machine::Machine& machine, std::uint64_t frame)
{
	// The keys pressed before the frame, and the script's own from then on.
	std::vector<ScriptedKey> keys = keys_before_frame(session_.key_log().keys(), frame);
	for (const ScriptedKey& key : session_.settings().keys) {
		if (key.at >= machine::frame_start(frame)) {
			keys.push_back(key);
		}
	}
	furthest_ = frame;
	if (keys.size() == session_.key_log().keys().size()) {
		// No key came after it: the run as it stands goes on from here.
		return false;
	}
	session_.key_log().replace(std::move(keys));
	session_.going_back(machine);
	target_ = frame;
	machine.stop(0, "");
	return true;
}

void Timeline::frame(const machine::Frame& frame)
{
	if (arrived_ && *arrived_ != frame.number) {
		arrived_.reset();
	}
	furthest_ = std::max(furthest_, frame.number);
}

} // namespace frontends
