/*
 * Throttles a one-line status display. update asks due whether enough time has passed and hands
 * its text to show, which stamps the time and writes; finish goes past the throttle for its last
 * text, then resets shown_.
 */
#include "frontends/record/progress.h"

namespace record {

namespace {

constexpr auto Moment = std::chrono::seconds(1);
constexpr auto TerminalInterval = std::chrono::milliseconds(100);
constexpr auto LogInterval = std::chrono::seconds(10);

} // namespace

Progress::Progress(std::FILE* err, bool terminal) : err_(err), terminal_(terminal), start_(Clock::now()) {}

bool Progress::due() const
{
	const Clock::time_point now = Clock::now();
	return now - start_ >= Moment && (!shown_ || now - last_ >= (terminal_ ? TerminalInterval : LogInterval));
}

void Progress::update(const std::string& text)
{
	if (due()) {
		show(text);
	}
}

void Progress::show(const std::string& text)
{
	last_ = Clock::now();
	shown_ = true;
	if (!terminal_) {
		std::fprintf(err_, "palette-show: %s\n", text.c_str());
		return;
	}
	// Spaces wipe what a longer line before left.
	const std::size_t width = text.size();
	// The empty string padded by %*s gives the blanks: after a 12-byte text, a 9-byte one is
	// followed by 3 spaces.
	std::fprintf(err_, "\rpalette-show: %s%*s", text.c_str(), static_cast<int>(width_ > width ? width_ - width : 0), "");
	width_ = width;
	std::fflush(err_);
}

void Progress::finish(const std::string& last)
{
	if (shown_ && !last.empty()) {
		show(last);
	}
	if (shown_ && terminal_) {
		std::fputc('\n', err_);
	}
	shown_ = false;
}

} // namespace record
