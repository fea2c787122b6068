#pragma once
// SIGINT, SIGTERM and SIGHUP during a run. The first one is noted, for the front end to end the
// run its own way with the signal's status (130, 143 or 129). A second one, or any once the
// run is only writing its files (see end_at_once_on_signal), removes every temporary file
// being written and ends the process at once with that status: the user asked twice, or
// nothing is left to end gracefully.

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
};

// Installs the handlers; SIGHUP stays ignored if it was ignored when the process started.
void catch_end_signals();

// The first end signal that came, or 0.
int end_signal();

// From now on an end signal removes the temporaries and ends the process at once. One that
// came before is still only noted: ask end_signal after this.
void end_at_once_on_signal();

// "SIGINT", "SIGTERM", "SIGHUP" or "a signal".
const char* signal_name(int signal);

// The exit status of a run or a process the signal ended.
int status_of_signal(int signal);

} // namespace frontends
