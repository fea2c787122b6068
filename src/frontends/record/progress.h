#pragma once
// A progress line on standard error for work that takes more than a moment: nothing for the
// first second, then the line, rewritten in place on a terminal; elsewhere a line at most
// every ten seconds, so logs stay short.

#include <chrono>
#include <cstdio>
#include <string>

namespace record {

class Progress {
public:
	Progress(std::FILE* err, bool terminal);

	// Whether a line is due now: the moment has passed and the last line is old enough.
	bool due() const;
	// The work stands at text (one line, no newline); shown when due.
	void update(const std::string& text);
	// The work is over: a line left on a terminal is ended. With last, a line shown before
	// is followed at once by last (the work's "100%"), so the figures end where the work did.
	void finish(const std::string& last = {});

private:
	using Clock = std::chrono::steady_clock;

	void show(const std::string& text);

	std::FILE* err_;
	bool terminal_;
	Clock::time_point start_;
	Clock::time_point last_;
	bool shown_ = false;
	std::size_t width_ = 0;
};

} // namespace record
