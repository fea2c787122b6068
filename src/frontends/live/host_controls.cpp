/*
 * Keeps the pause, speed and inspector settings that host commands switch, and turns a host state
 * into words for display. Commands that it does not carry out leave the settings untouched and are
 * reported back as false.
 */
#include "frontends/live/host_controls.h"

namespace frontends {

std::string state_words(const HostState& state)
{
	std::string words;
	if (state.paused) {
		words += " (paused)";
	}
	if (state.speed != 1) {
		words += " (fast forward)";
	}
	if (state.recording) {
		// A recording in progress hides an earlier failure.
		words += " (recording)";
	} else if (state.recording_failed) {
		words += " (recording failed)";
	}
	return words;
}

bool HostControls::apply(HostCommand command)
{
	switch (command) {
	case HostCommand::Pause:
		paused_ = !paused_;
		return true;
	case HostCommand::Resume:
		paused_ = false;
		return true;
	case HostCommand::FastForward:
		// Any speed but 1 goes back to 1.
		speed_ = speed_ == 1 ? FastForwardTimes : 1;
		return true;
	case HostCommand::Inspect:
		inspecting_ = !inspecting_;
		return true;
	case HostCommand::Screenshot:
	case HostCommand::Record:
	case HostCommand::Quit:
	case HostCommand::FrameBack:
	case HostCommand::FrameForward:
	case HostCommand::SecondBack:
	case HostCommand::SecondForward:
	case HostCommand::PhaseStart:
		break;
	}
	return false;
}

} // namespace frontends
