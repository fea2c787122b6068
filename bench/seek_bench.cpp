// Going back in a run. seek_back: the time to reach a frame of a 14-second show again,
// re-running the program from power-on with the run's keys, from the end of the show back to
// frames all along it (the last frame is the worst case: the whole run again). step_back: a
// live run's timeline, run for some emulated time, takes a step back from there, as the time
// controls do; the time from the step asked for to its frame handed over, and the memory of
// the checkpoints kept until then.
//
//   cmake --workflow --preset bench
//   taskset -c 0,1 ./build/bench/bench/seek_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <variant>

#include "frontends/session/key_script.h"
#include "frontends/live/seek.h"
#include "frontends/live/timeline.h"
#include "frontends/session/session.h"
#include "machine/clock.h"
#include "show/main.h"

namespace {

const std::vector<frontends::ScriptedKey>& show_keys()
{
	static const auto keys = std::get<std::vector<frontends::ScriptedKey>>(
		frontends::parse_key_script("Enter@1 Space@4 Space@8 x@14"));
	return keys;
}

// The frames of the show: its last one is shown just before 14 s.
std::uint64_t last_frame()
{
	return (14 * machine::TicksPerSecond - machine::FirstFrameAt) / machine::TicksPerFrame;
}

void seek_back(benchmark::State& state)
{
	const auto target = static_cast<std::uint64_t>(state.range(0)) * last_frame() / 100;
	for (auto _ : state) {
		const frontends::Seek seek = frontends::seek_frame({}, show::main, show_keys(), target);
		if (!seek.frame) {
			state.SkipWithError("the frame was not reached");
			break;
		}
		benchmark::DoNotOptimize(seek.frame->frame().number);
	}
	state.counters["frame"] = static_cast<double>(target);
}

// At frame `at` the timeline goes to frame `target`, and the run ends when it is handed over.
class StepBack : public machine::FrontEnd {
public:
	StepBack(frontends::Timeline& timeline, std::uint64_t at, std::uint64_t target)
		: timeline_(timeline), at_(at), target_(target)
	{
	}

	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		timeline_.frame(frame);
		if (!asked_ && frame.number == at_) {
			asked_ = true;
			checkpoint_bytes = timeline_.checkpoints().bytes();
			checkpoints = timeline_.checkpoints().kept().size();
			spacing = timeline_.checkpoints().spacing();
			started_ = std::chrono::steady_clock::now();
			if (!timeline_.go_to(machine, target_).empty()) {
				machine.stop(1, "");
			}
		} else if (asked_ && frame.number == target_) {
			seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
			reached = true;
			machine.stop(0, "");
		}
	}

	bool reached = false;
	double seconds = 0;
	std::size_t checkpoint_bytes = 0;
	std::size_t checkpoints = 0;
	std::uint64_t spacing = 0;

private:
	frontends::Timeline& timeline_;
	std::uint64_t at_;
	std::uint64_t target_;
	bool asked_ = false;
	std::chrono::steady_clock::time_point started_;
};

std::uint64_t frame_at(std::int64_t seconds)
{
	return (static_cast<machine::Ticks>(seconds) * machine::TicksPerSecond - machine::FirstFrameAt)
		/ machine::TicksPerFrame;
}

// A run of state.range(0) emulated seconds (from 5 s on, the last of them in the show's fastest
// loop, the palette turned backwards with no wait for the retrace, until a key comes a second
// later), then a step back: state.range(1) frames back (70: a second), or, for 0, the step that runs
// the furthest from its checkpoint (to the frame of the newest checkpoint before the end, reached
// from the one before it).
void step_back(benchmark::State& state)
{
	const std::int64_t seconds = state.range(0);
	const std::uint64_t at = frame_at(seconds);
	frontends::RunSettings settings;
	const std::string keys = seconds >= 5
		? "Enter@1 Space@4 Space@" + std::to_string(seconds + 1) + " x@" + std::to_string(seconds + 6)
		: "Enter@1 Space@4 Space@7 x@12";
	settings.keys = std::get<std::vector<frontends::ScriptedKey>>(frontends::parse_key_script(keys));
	const auto back = static_cast<std::uint64_t>(state.range(1));
	std::uint64_t target = at > back ? at - back : 0;
	for (auto _ : state) {
		frontends::Session session(settings, stderr, frontends::Session::Kind::Live);
		frontends::Timeline timeline(session, show::main);
		if (state.range(1) == 0) {
			// A checkpoint's own frame is reached from the checkpoint before it: the whole
			// spacing runs again.
			const std::uint64_t spacing = frontends::Checkpoints::DefaultSpacing;
			target = (at - 2) / spacing * spacing;
		}
		StepBack step(timeline, at, target);
		timeline.run(step);
		if (!step.reached) {
			state.SkipWithError("the frame was not reached");
			break;
		}
		state.SetIterationTime(step.seconds);
		state.counters["checkpoint_bytes"] = static_cast<double>(step.checkpoint_bytes);
		state.counters["checkpoints"] = static_cast<double>(step.checkpoints);
		state.counters["spacing"] = static_cast<double>(step.spacing);
	}
	state.counters["target"] = static_cast<double>(target);
}

} // namespace

// Emulated seconds run, frames stepped back (0: the worst step).
BENCHMARK(step_back)
	->ArgsProduct({{1, 60, 300, 900}, {70, 0}})
	->UseManualTime()
	->Iterations(5)
	->Unit(benchmark::kMillisecond);

// The frame as a percentage of the show's length: 100 is its last frame.
BENCHMARK(seek_back)->Arg(0)->Arg(10)->Arg(25)->Arg(50)->Arg(75)->Arg(90)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
