/*
 * Turns changes in the host's state into timed lines of text. Callers supply the time, and lines()
 * compares it with the stored end times, so nothing has to be cleared when a notice expires. There
 * is one notice at a time: a newer one replaces it.
 */
#include "frontends/live/host_notices.h"

namespace frontends {

void HostNotices::start(double now)
{
	warning_ = true;
	hint_until_ = now + KeyHintSeconds;
}

void HostNotices::state(const HostState& state, double now)
{
	const HostState was = shown_;
	shown_ = state;
	if (state.paused != was.paused) {
		if (state.paused) {
			show(paused_notice(keys_), now);
		} else {
			notice_until_ = 0; // the pause's notice goes with it
		}
	}
	if (state.speed != was.speed) {
		show(speed_notice(state.speed), now);
	}
	// Requiring an earlier pause keeps a position that arrives with the pause from replacing the
	// pause's own notice.
	if (state.paused && !state.position.empty() && state.position != was.position && was.paused) {
		show(state.position, now);
	}
}

void HostNotices::said(std::uint64_t serial, const std::string& text, double now)
{
	if (serial == serial_) {
		return;
	}
	// Remembered even when the text is empty.
	serial_ = serial;
	if (!text.empty()) {
		show(text, now);
	}
}

void HostNotices::show(const std::string& text, double now)
{
	notice_ = text;
	notice_until_ = now + NoticeSeconds;
}

std::vector<std::string> HostNotices::lines(double now) const
{
	std::vector<std::string> lines;
	if (warning_) {
		lines.emplace_back(PhotosensitivityNotice);
	}
	if (now < notice_until_) {
		lines.push_back(notice_);
	}
	if (now < hint_until_ && !help_) {
		lines.emplace_back(KeyHelpHint);
	}
	return lines;
}

} // namespace frontends
