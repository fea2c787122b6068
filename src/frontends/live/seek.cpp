/*
 * Reaches a frame by running the program again with its keys queued beforehand. In seek_frame a
 * FastForward stands between the machine and a Catch, holding back frames and console output until
 * the target number comes; Catch then copies that frame and stops the machine.
 */
#include "frontends/live/seek.h"

#include "machine/exit_status.h"
#include "machine/program_image.h"

namespace frontends {

std::string rerun_unavailable()
{
	if (machine::program_image::size() == 0) {
		return "going back runs the program again from power-on, and this build cannot load it afresh";
	}
	return {};
}

void FastForward::frame(machine::Machine& machine, const machine::Frame& frame)
{
	if (frame.number < target_) {
		return;
	}
	arrived_ = true;
	then_.frame(machine, frame);
}

void FastForward::console(machine::Machine& machine, std::string_view bytes)
{
	if (arrived_) {
		then_.console(machine, bytes);
	}
}

bool FastForward::key_can_come(machine::Machine& machine, bool blocking)
{
	// Before the target the run waits as it did the first time, for frames to pass.
	return !arrived_ || then_.key_can_come(machine, blocking);
}

void type_keys(machine::Machine& machine, std::span<const ScriptedKey> keys)
{
	for (const ScriptedKey& key : keys) {
		machine.type_key(key.key, key.at);
	}
}

std::vector<ScriptedKey> keys_before_frame(std::span<const ScriptedKey> keys, std::uint64_t n)
{
	std::vector<ScriptedKey> kept;
	for (const ScriptedKey& key : keys) {
		// A key at the very start of frame n is dropped; Timeline::go_on takes script keys from
		// that same tick on, so none is lost or doubled.
		if (key.at < machine::frame_start(n)) {
			kept.push_back(key);
		}
	}
	return kept;
}

namespace {

// Keeps the target frame and ends the run there.
class Catch : public machine::FrontEnd {
public:
	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		// A copy, because the result outlives this machine.
		caught = FrameCopy(frame);
		machine.stop(0, "");
	}

	std::optional<FrameCopy> caught;
};

} // namespace

Seek seek_frame(const machine::Config& config, const machine::ProgramEntry& program,
	std::span<const ScriptedKey> keys, std::uint64_t target)
{
	Seek seek;
	seek.error = rerun_unavailable();
	if (!seek.error.empty()) {
		return seek;
	}
	machine::Machine machine(config);
	Catch caught;
	FastForward front_end(caught, target);
	machine.set_front_end(&front_end);
	type_keys(machine, keys);
	machine.run(program);
	// If the run ends before the target, this stays empty and so does error, which tells a short
	// run from a refusal.
	seek.frame = std::move(caught.caught);
	return seek;
}

} // namespace frontends
