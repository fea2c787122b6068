#include "frontends/live/timeline.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "frontends/live/seek.h"

namespace frontends {

// The front end the machine calls: on the way to a frame, the frames before it and what comes
// with them are passed over (every key of the run is queued already); from it on, everything
// goes to the front end. After each frame the timeline goes where it was sent or keeps a
// checkpoint.
class Timeline::Watch : public machine::FrontEnd {
public:
	Watch(Timeline& timeline, machine::FrontEnd& then) : timeline_(timeline), then_(then) {}

	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		if (passing()) {
			if (frame.number < *timeline_.passing_to_) {
				timeline_.after_frame(machine, frame.number);
				return;
			}
			timeline_.passing_to_.reset();
		}
		then_.frame(machine, frame);
		// The frame is not touched from here on: going back puts another stack in its place.
		timeline_.after_frame(machine, frame.number);
	}
	void console(machine::Machine& machine, std::string_view bytes) override
	{
		if (!passing()) {
			then_.console(machine, bytes);
		}
	}
	bool key_can_come(machine::Machine& machine, bool blocking) override
	{
		// Before the target the run waits as it did the first time, for frames to pass.
		return passing() || then_.key_can_come(machine, blocking);
	}
	machine::Ticks frames_wanted_from(machine::Machine& machine) override
	{
		return passing() ? 0 : then_.frames_wanted_from(machine);
	}

private:
	bool passing() const { return timeline_.passing_to_.has_value(); }

	Timeline& timeline_;
	machine::FrontEnd& then_;
};

Timeline::Timeline(Session& session, machine::ProgramEntry program, Checkpoints checkpoints)
	: session_(session), program_(std::move(program)), checkpoints_(std::move(checkpoints))
{
	// A re-run types every key of the run again.
	session_.key_log().enable();
}

Timeline::~Timeline() = default;

std::optional<machine::RunResult> Timeline::run(machine::FrontEnd& front_end)
{
	for (bool first = true;; first = false) {
		// The last run's machine goes before the next one is made: only one runs at a time.
		// Its checkpoints go with it: they are put back into the machine they were taken of.
		checkpoints_.clear();
		machine_.reset();
		machine_ = std::make_unique<machine::Machine>(session_.settings().machine);
		machine::Machine& machine = *machine_;
		Watch watch(*this, front_end);
		machine.set_front_end(&watch);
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
		keys_seen_ = session_.key_log().keys().size();
		std::optional<std::uint64_t> target;
		if (going_) {
			target = going_->target;
			going_.reset();
		}
		passing_to_ = target;
		arrived_ = target;
		const machine::RunResult result = machine.run(program_);
		if (!going_) {
			return result;
		}
	}
}

void Timeline::go(machine::Machine& machine, std::uint64_t target)
{
	session_.going_back(machine);
	// From a checkpoint at least a frame before the target: the frame a checkpoint was taken
	// at is gone with its hand-over, and the run goes on from the frame after it. Observers
	// hear of a frame before it is handed over, so what they gather frame by frame (the
	// registers written since the frame before) is whole in the first frame that comes.
	const Checkpoints::Kept* from = target >= 1 ? checkpoints_.at_or_before(target - 1) : nullptr;
	going_ = Going{target, from != nullptr ? std::optional(from->run.frame()) : std::nullopt};
	if (!going_->from) {
		// From power-on: the run ends when the callback returns, and run() starts the next.
		machine.stop(0, "");
	}
}

std::string Timeline::go_to(machine::Machine& machine, std::uint64_t target)
{
	if (!machine::Machine::can_checkpoint()) {
		if (std::string why = rerun_unavailable(); !why.empty()) {
			return why;
		}
	}
	go(machine, target);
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
	keys_seen_ = session_.key_log().keys().size();
	// Those from the frame on hold keys the run no longer has.
	checkpoints_.drop_from(machine::frame_start(frame));
	go(machine, frame);
	return true;
}

void Timeline::after_frame(machine::Machine& machine, std::uint64_t number)
{
	if (going_) {
		if (going_->from) {
			const std::uint64_t target = going_->target;
			const Checkpoints::Kept* kept = checkpoints_.at_or_before(*going_->from);
			going_.reset();
			take_up(machine, *kept, target);
		}
		return;
	}
	const std::vector<ScriptedKey>& keys = session_.key_log().keys();
	if (keys.size() != keys_seen_) {
		// A key typed live: the checkpoints at and after its time, kept before it came, hold a
		// run without it.
		machine::Ticks earliest = std::numeric_limits<machine::Ticks>::max();
		for (std::size_t i = std::min(keys_seen_, keys.size()); i < keys.size(); ++i) {
			earliest = std::min(earliest, keys[i].at);
		}
		checkpoints_.drop_from(earliest);
		keys_seen_ = keys.size();
	}
	if (machine::Machine::can_checkpoint() && checkpoints_.due(number)) {
		const Checkpoints::Kept* previous = checkpoints_.at_or_before(number);
		Checkpoints::Kept kept{machine.checkpoint(previous != nullptr ? &previous->run : nullptr), {}};
		if (on_checkpoint_) {
			kept.put_back.push_back(on_checkpoint_());
		}
		checkpoints_.keep(std::move(kept));
	}
}

void Timeline::take_up(machine::Machine& machine, const Checkpoints::Kept& kept, std::uint64_t target)
{
	machine.restore(kept.run);
	// The keys of the run from the checkpoint on, as a re-run from power-on would have them
	// queued (those before it are in the state put back).
	machine.drop_queued_keys();
	for (const ScriptedKey& key : session_.key_log().keys()) {
		if (key.at > kept.run.time()) {
			machine.type_key(key.key, key.at);
		}
	}
	for (const Checkpoints::PutBack& put_back : kept.put_back) {
		put_back();
	}
	passing_to_ = target;
	arrived_ = target;
}

void Timeline::frame(const machine::Frame& frame)
{
	if (arrived_ && *arrived_ != frame.number) {
		arrived_.reset();
	}
	furthest_ = std::max(furthest_, frame.number);
}

} // namespace frontends
