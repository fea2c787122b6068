#include "fifo_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <gtest/gtest.h>

namespace testing_support {

FifoReader::FifoReader(const std::string& path, std::chrono::milliseconds limit) : path_(path)
{
	// A writer whose reader gave up gets EPIPE and says so, instead of ending the test binary.
	std::signal(SIGPIPE, SIG_IGN);
	fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd_ < 0) {
		ADD_FAILURE() << "cannot open " << path << " for reading: " << std::strerror(errno);
		return;
	}
	const auto deadline = std::chrono::steady_clock::now() + limit;
	thread_ = std::thread([this, deadline] { read_until_closed(deadline); });
}

FifoReader::~FifoReader()
{
	abandoned_ = true;
	finish();
}

// Until a writer has opened the FIFO, Linux reports no hang-up on the reading end, so poll
// waits for the first writer and then for the last one to close.
void FifoReader::read_until_closed(std::chrono::steady_clock::time_point deadline)
{
	char buffer[65536];
	for (;;) {
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now());
		if (left.count() <= 0 || abandoned_) {
			timed_out_ = true;
			break;
		}
		pollfd wait{fd_, POLLIN, 0};
		const int ready = ::poll(&wait, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
		if (ready < 0 && errno != EINTR) {
			break;
		}
		if (ready <= 0) {
			continue;
		}
		const ssize_t n = ::read(fd_, buffer, sizeof buffer);
		if (n > 0) {
			received_.append(buffer, static_cast<std::size_t>(n));
		} else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
			break;
		}
	}
	if (timed_out_) {
		// Both ends at once: an open of either kind that waits on the FIFO goes on.
		const int both = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
		if (both >= 0) {
			::close(both);
		}
	}
	::close(fd_);
	fd_ = -1;
}

const std::string& FifoReader::finish()
{
	if (thread_.joinable()) {
		thread_.join();
	}
	return received_;
}

} // namespace testing_support
