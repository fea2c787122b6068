/*
 * Maps paused keys to commands and commands to target frames, with no state of its own.
 */
#include "frontends/live/time_steps.h"

namespace frontends {

namespace {

// The grey cursor keys' BIOS words, alone or with Shift.
constexpr std::uint16_t Left = 0x4BE0;
constexpr std::uint16_t Right = 0x4DE0;
constexpr std::uint16_t Home = 0x47E0;

} // namespace

// Keep this list matched with step_target: a command named only here would go nowhere.
bool is_time_step(HostCommand command)
{
	switch (command) {
	case HostCommand::FrameBack:
	case HostCommand::FrameForward:
	case HostCommand::SecondBack:
	case HostCommand::SecondForward:
	case HostCommand::PhaseStart:
		return true;
	default:
		return false;
	}
}

std::uint64_t step_target(std::uint64_t shown, HostCommand step, const PhaseLog& phases)
{
	switch (step) {
	case HostCommand::FrameBack:
		return shown == 0 ? 0 : shown - 1;
	case HostCommand::FrameForward:
		return shown + 1;
	case HostCommand::SecondBack:
		// Guards the unsigned subtraction: frame 69 goes to 0, frame 100 to 30.
		return shown < FramesInASecond ? 0 : shown - FramesInASecond;
	case HostCommand::SecondForward:
		return shown + FramesInASecond;
	case HostCommand::PhaseStart: {
		const std::uint64_t start = phases.start_of(shown);
		// With phases at 0 and 40, frame 55 goes to 40, and 40 goes to 0 through frame 39.
		return start == shown && shown > 0 ? phases.start_of(shown - 1) : start;
	}
	default:
		// The frame unchanged, which TimeControls::step takes as nothing to do.
		return shown;
	}
}

HostCommand paused_key(std::uint16_t word, bool shifted)
{
	switch (word) {
	case Left:
		return shifted ? HostCommand::SecondBack : HostCommand::FrameBack;
	case Right:
		return shifted ? HostCommand::SecondForward : HostCommand::FrameForward;
	case Home:
		// Shifted Home is no step and ends the pause.
		return shifted ? HostCommand::Resume : HostCommand::PhaseStart;
	default:
		return HostCommand::Resume;
	}
}

} // namespace frontends
