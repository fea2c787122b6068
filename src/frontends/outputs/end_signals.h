#pragma once
// SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2 and SIGALRM during a run. The first one is noted,
// for the front end to end the run its own way with the signal's status (128 plus its number:
// 130, 143, 129, ...). A second one, or any once the run is only writing its files (see
// end_at_once_on_signal) or while a thread waits on something outside the run (see
// OutsideWait), says that it ended the run, removes every temporary file being written and
// ends the process at once with that status: the user asked twice, nothing is left to end
// gracefully, or the run cannot get back to ending gracefully.

#include <csignal>

#include "machine/exit_status.h"

namespace frontends {

// The signals that end a run, each with its name and the status of a run or process it ends:
// 128 plus the signal's number, as a shell reports a process the signal killed.
struct EndSignal {
	int signal;
	const char* name;
	int status;
};

inline constexpr EndSignal EndSignals[] = {
	{SIGINT, "SIGINT", exit_status::Break},
	{SIGTERM, "SIGTERM", exit_status::Terminated},
	{SIGHUP, "SIGHUP", exit_status::HungUp},
	// Signals whose default action also ends a process, sent by tools and scripts: without a
	// handler they would leave the temporaries behind.
	{SIGUSR1, "SIGUSR1", 128 + SIGUSR1},
	{SIGUSR2, "SIGUSR2", 128 + SIGUSR2},
	{SIGALRM, "SIGALRM", 128 + SIGALRM},
};

// Installs the handlers; SIGHUP stays ignored if it was ignored when the process started.
void catch_end_signals();

// The first end signal that came, or 0.
int end_signal();

// From now on an end signal removes the temporaries and ends the process at once. One that
// came before is still only noted: ask end_signal after this.
void end_at_once_on_signal();

// While one of these lives, on any thread, the process waits on something outside the run that
// may never come (a FIFO's reader, a pipe's reader to take what fills it): an end signal ends
// the process at once. A system call restarted after the handler would wait on.
class OutsideWait {
public:
	explicit OutsideWait(bool may_wait = true);
	~OutsideWait();
	OutsideWait(const OutsideWait&) = delete;
	OutsideWait& operator=(const OutsideWait&) = delete;

private:
	bool counted_;
};

// For a front end's own handlers (async-signal-safe): whether a thread is in an OutsideWait
// now, and ending the process for signal as the handlers here do (its message, the
// temporaries removed, its status).
bool waiting_outside();
[[noreturn]] void end_process_for(int signal);

// "SIGINT", "SIGTERM", "SIGHUP", ... or "a signal".
const char* signal_name(int signal);

// The exit status of a run or a process the signal ended.
int status_of_signal(int signal);

} // namespace frontends
