// Going back in a run: the time to reach a frame of a 14-second show again, re-running the
// program from power-on with the run's keys, from the end of the show back to frames all
// along it (the last frame is the worst case: the whole run again).
//
//   cmake --workflow --preset bench
//   taskset -c 0,1 ./build/bench/bench/seek_bench

#include <benchmark/benchmark.h>

#include <variant>

#include "frontends/session/key_script.h"
#include "frontends/live/seek.h"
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

} // namespace

// The frame as a percentage of the show's length: 100 is its last frame.
BENCHMARK(seek_back)->Arg(0)->Arg(10)->Arg(25)->Arg(50)->Arg(75)->Arg(90)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
