#pragma once
// Going back in a run. The emulated PC keeps no state but what the program made it do, and
// the program sees nothing but the machine, so any frame of a run is reached again by running
// the program from power-on, loaded afresh, with the same keys reaching the machine at the
// same emulated times, as fast as the host goes: the frame reached is, byte for byte, the
// frame shown the first time.
//
// A re-run must start from the program as built. Machine::run puts the program's static
// storage back before every run in this process (machine/program_image.h); a build that
// cannot (no program section to restore) refuses to go back rather than run on top of the
// last run's data.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frontends/picture/frame_copy.h"
#include "frontends/session/key_script.h"
#include "machine/machine.h"

namespace frontends {

// Empty when the program can be run again from power-on in this process, else why not.
std::string rerun_unavailable();

// The front end of a re-run to frame target: the frames before it, and the console output
// and key questions that come with them, are passed over at once (every key of the run is
// queued in the machine already); from the target frame on, everything goes to then.
class FastForward : public machine::FrontEnd {
public:
	FastForward(machine::FrontEnd& then, std::uint64_t target) : then_(then), target_(target) {}

	void frame(machine::Machine& machine, const machine::Frame& frame) override;
	void console(machine::Machine& machine, std::string_view bytes) override;
	bool key_can_come(machine::Machine& machine, bool blocking) override;

	// Whether the target frame has been handed over.
	bool arrived() const { return arrived_; }

private:
	machine::FrontEnd& then_;
	std::uint64_t target_;
	bool arrived_ = false;
};

// Queues keys (each at the emulated time it reached the machine) into a machine at power-on.
void type_keys(machine::Machine& machine, std::span<const ScriptedKey> keys);

// Of the keys of a run, those that reached the machine before frame n was handed over: the
// keys of a run that goes on from frame n, the later ones dropped.
std::vector<ScriptedKey> keys_before_frame(std::span<const ScriptedKey> keys, std::uint64_t n);

struct Seek {
	// The frame reached; nothing when the run ended before it, or the seek was refused.
	std::optional<FrameCopy> frame;
	// Why the seek was refused; empty otherwise.
	std::string error;
};

// Frame target of the run of program on a machine of config with keys, reached from
// power-on on a machine of its own.
Seek seek_frame(const machine::Config& config, const machine::ProgramEntry& program,
	std::span<const ScriptedKey> keys, std::uint64_t target);

} // namespace frontends
