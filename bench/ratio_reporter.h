#pragma once
// A console reporter that keeps each benchmark's fastest time and prints ratios of two
// benchmarks measured in the same run, so that figures survive a busy machine.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
	// With --benchmark_repetitions, the fastest repetition counts: a busy machine only ever
	// makes a run slower.
	void ReportRuns(const std::vector<Run>& runs) override
	{
		for (const Run& run : runs) {
			if (run.error_occurred || !run.aggregate_name.empty()) {
				continue;
			}
			const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
			const std::string name = run.run_name.function_name;
			const auto known = seconds_.find(name);
			if (known == seconds_.end() || seconds < known->second) {
				seconds_[name] = seconds;
			}
		}
		ConsoleReporter::ReportRuns(runs);
	}

	// Prints ours / baseline; per divides ours first (a benchmark of several steps).
	void ratio(const char* what, const std::string& ours, const std::string& baseline, double per = 1.0) const
	{
		const auto a = seconds_.find(ours);
		const auto b = seconds_.find(baseline);
		if (a == seconds_.end() || b == seconds_.end()) {
			return;
		}
		std::printf("%-46s %10.3f us %10.3f us %8.2fx\n", what, a->second / per * 1e6, b->second * 1e6,
			a->second / per / b->second);
	}

private:
	std::map<std::string, double> seconds_;
};

} // namespace bench
