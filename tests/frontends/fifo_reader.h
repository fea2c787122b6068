#pragma once
// The reading end of a FIFO, read by a thread of its own for a bounded time: a writer that
// never comes, never finishes or opens the FIFO the wrong way fails the test instead of
// blocking it for good.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace testing_support {

class FifoReader {
public:
	// Opens path for reading at once (never waiting for a writer) and reads it until a writer
	// has come and closed it, or until limit has passed. A reader destroyed unfinished (a test
	// that stopped at a failed assertion) stops at once.
	explicit FifoReader(const std::string& path, std::chrono::milliseconds limit = std::chrono::seconds(60));
	~FifoReader();
	FifoReader(const FifoReader&) = delete;
	FifoReader& operator=(const FifoReader&) = delete;

	// Waits for the reading to end; what was read. After the limit, whatever waits on the
	// FIFO is let go and timed_out() is true.
	const std::string& finish();
	bool timed_out() const { return timed_out_; }

private:
	void read_until_closed(std::chrono::steady_clock::time_point deadline);

	std::string path_;
	int fd_ = -1;
	std::string received_;
	bool timed_out_ = false;
	std::atomic<bool> abandoned_{false};
	std::thread thread_;
};

} // namespace testing_support
