#pragma once
// The web page's front end: the machine at real speed under the page's frame loop. At every
// frame it sleeps until the frame's moment on the page's clock, types the keys the page saw,
// and hands the page the picture; with a key script (from the page's address) it types the
// script's keys instead, as the headless runner does, so the page shows the same frames at
// the same emulated times, and it can pause at chosen times for a look at the picture.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frontends/picture/frame_copy.h"
#include "frontends/live/host_controls.h"
#include "frontends/live/phases.h"
#include "frontends/picture/inspector.h"
#include "frontends/session/key_script.h"
#include "frontends/web/page.h"
#include "machine/machine.h"

namespace web {

struct Options {
	// A scripted run: the script's keys, none of the keyboard's (the page's own keys still
	// work), and the run ends when the program waits for a key the script will not type.
	bool scripted = false;
	std::vector<frontends::ScriptedKey> keys;
	// Pause at the frames displayed at these emulated times, until the next key or resume.
	std::vector<machine::Ticks> pauses;
	machine::Config machine;
	// Keys of the keyboard typed again at their times: the run gone back over, run again from
	// power-on (the keyboard still works).
	std::vector<frontends::ScriptedKey> replay;
	// Run as fast as it goes to this frame, showing none before it, and pause there.
	std::optional<std::uint64_t> go_to;
};

// The frame the page shows last, kept for its screenshot and its inspector.
struct ShownFrame {
	std::optional<frontends::FrameCopy> frame;
	// The DAC registers written since the frame before it.
	frontends::WrittenRegisters written;
	// Where the run's phases began, once it has ended: for the time controls after the end.
	frontends::PhaseLog phases;
};

// From the frame of shown, once the run has ended: the frame a time step goes to.
std::uint64_t step_target_after_end(const ShownFrame& shown, frontends::HostCommand step);

// The longest key script, and the longest pause list, the page's address may carry.
constexpr std::size_t MaxListLength = 65536;

// The page's address parameters: keys (a key script, as --keys takes it; present, even
// empty, means a scripted run) and pause (times in seconds, separated by spaces or commas),
// each at most MaxListLength characters. The error is one line for the visitor.
std::variant<Options, std::string> parse_options(bool has_keys, std::string_view keys, std::string_view pauses);

// The address parameters of the emulated PC: dac-timing (beam or frame) and io-us (the time
// of one port access, in microseconds), as the command line's options take them; empty
// leaves the default. The error is one line for the visitor.
std::string apply_machine_options(std::string_view dac_timing, std::string_view io_us, Options& options);

// Runs program on a new machine under page until it ends; the frame last handed to the page
// is kept in shown when given.
machine::RunResult run(const Options& options, Page& page, machine::ProgramEntry program, ShownFrame* shown = nullptr);

// The same run, kept once it has ended: the time controls can take it up again from one of
// its checkpoints and go on from there. The page must outlive it.
class PageRun {
public:
	PageRun(Options options, Page& page, machine::ProgramEntry program, ShownFrame* shown = nullptr);
	~PageRun();
	PageRun(const PageRun&) = delete;
	PageRun& operator=(const PageRun&) = delete;

	// Runs the program until it ends.
	machine::RunResult run();
	// Once it has ended: whether frame target is reached again in this run (a checkpoint is
	// at least a frame before it), and the run taken up from there, paused at target and run
	// on until it ends again.
	bool can_go_back(std::uint64_t target) const;
	machine::RunResult go_back(std::uint64_t target);

private:
	machine::RunResult finished(machine::RunResult result);
	struct State;
	std::unique_ptr<State> state_;
};

// The screenshot of shown: its PNG, as the window writes it; empty before any frame.
std::string screenshot_png(const ShownFrame& shown);

// The palettogram of the run of program with options (its keys and replayed keys) from
// power-on to frame until, or to its end if that comes first, as a PNG file's bytes. Runs
// as fast as it goes, on a machine of its own.
std::string palettogram_png(const Options& options, machine::ProgramEntry program, std::uint64_t until);

// How much faster than real time the page's fast-forward key runs the PC.
constexpr int FastForwardTimes = frontends::FastForwardTimes;

} // namespace web
