// How fast the emulated PC runs the whole show headless, against real time.
//
//   cmake --workflow --preset bench   (or: cmake --preset bench && cmake --build --preset bench)
//   ./build/bench/bench/show_bench
//
// "x_real_time" is emulated seconds per CPU second. The show runs in this one process again
// and again, each run loading the program afresh.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <variant>

#include "frontends/headless/headless.h"
#include "frontends/session/key_script.h"
#include "machine/clock.h"
#include "show/main.h"

namespace {

headless::Options show_options(const char* script)
{
	headless::Options options;
	options.keys = std::get<std::vector<frontends::ScriptedKey>>(frontends::parse_key_script(script));
	return options;
}

void whole_show(benchmark::State& state, const headless::Options& options, double emulated_seconds)
{
	std::FILE* null = std::fopen("/dev/null", "w");
	for (auto _ : state) {
		benchmark::DoNotOptimize(headless::run(options, show::main, null, null));
	}
	std::fclose(null);
	state.counters["x_real_time"] = benchmark::Counter(emulated_seconds * static_cast<double>(state.iterations()),
		benchmark::Counter::kIsRate);
}

// 14 emulated seconds: four in the fade-in, four of reverse cycling.
void BM_WholeShow(benchmark::State& state)
{
	whole_show(state, show_options("Enter@1 Space@5 Space@9 x@14"), 14.0);
}
BENCHMARK(BM_WholeShow)->Unit(benchmark::kMillisecond);

// The same run with a trace of every event written (to /dev/null).
void BM_WholeShowTraced(benchmark::State& state)
{
	headless::Options options = show_options("Enter@1 Space@5 Space@9 x@14");
	options.trace_path = "/dev/null";
	whole_show(state, options, 14.0);
}
BENCHMARK(BM_WholeShowTraced)->Unit(benchmark::kMillisecond);

// The same run in frame timing: the VGA keeps no journal of the writes it meets.
void BM_WholeShowFrameTiming(benchmark::State& state)
{
	headless::Options options = show_options("Enter@1 Space@5 Space@9 x@14");
	options.machine.dac_timing = machine::DacTiming::Frame;
	whole_show(state, options, 14.0);
}
BENCHMARK(BM_WholeShowFrameTiming)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
