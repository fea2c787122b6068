#include "frontends/outputs/end_signals.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "frontends/outputs/temporaries.h"
#include "machine/exit_status.h"

namespace frontends {

namespace {

static_assert(exit_status::Break == 128 + SIGINT && exit_status::Terminated == 128 + SIGTERM
	&& exit_status::HungUp == 128 + SIGHUP);

const EndSignal* find(int signal)
{
	for (const EndSignal& end : EndSignals) {
		if (end.signal == signal) {
			return &end;
		}
	}
	return nullptr;
}

volatile std::sig_atomic_t seen = 0;
volatile std::sig_atomic_t at_once = 0;
std::atomic<int> waits_outside{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The line the run's end would have said, with only async-signal-safe calls.
void say_ended_by(int signal)
{
	char line[64] = "palette-show: ended by ";
	std::size_t length = std::strlen(line);
	for (const char* name = signal_name(signal); *name != '\0' && length < sizeof line - 1; ++name) {
		line[length++] = *name;
	}
	line[length++] = '\n';
	const ssize_t written = ::write(STDERR_FILENO, line, length);
	(void)written;
}

void on_end_signal(int signal)
{
	if (at_once != 0 || seen != 0 || waits_outside.load() > 0) {
		end_process_for(signal);
	}
	seen = signal;
}

} // namespace

void catch_end_signals()
{
	seen = 0;
	at_once = 0;
	struct sigaction action {};
	action.sa_handler = on_end_signal;
	sigemptyset(&action.sa_mask);
	action.sa_flags = SA_RESTART;
	for (const EndSignal& end : EndSignals) {
		const int signal = end.signal;
		struct sigaction previous {};
		::sigaction(signal, nullptr, &previous);
		// A hang-up ignored from the start (nohup) stays ignored: the run is meant to outlive it.
		if (signal == SIGHUP && previous.sa_handler == SIG_IGN) {
			continue;
		}
		::sigaction(signal, &action, nullptr);
	}
}

int end_signal()
{
	return seen;
}

void end_at_once_on_signal()
{
	at_once = 1;
}

bool waiting_outside()
{
	return waits_outside.load() > 0;
}

void end_process_for(int signal)
{
	say_ended_by(signal);
	remove_temporaries();
	::_exit(status_of_signal(signal));
}

OutsideWait::OutsideWait(bool may_wait) : counted_(may_wait)
{
	if (counted_) {
		waits_outside.fetch_add(1);
		// A signal noted while the run goes on, which it has not got to yet, is not waited
		// past either. Once only files are left to write, a second signal ends the wait.
		if (seen != 0 && at_once == 0) {
			end_process_for(seen);
		}
	}
}

OutsideWait::~OutsideWait()
{
	if (counted_) {
		waits_outside.fetch_sub(1);
	}
}

const char* signal_name(int signal)
{
	const EndSignal* end = find(signal);
	return end != nullptr ? end->name : "a signal";
}

int status_of_signal(int signal)
{
	const EndSignal* end = find(signal);
	return end != nullptr ? end->status : 128 + signal;
}

} // namespace frontends
