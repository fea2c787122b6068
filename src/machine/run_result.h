#pragma once
// How a run of the program on the machine ended.

#include <string>

#include "machine/clock.h"

namespace machine {

enum class EndReason {
	Returned,     // the program's main returned
	Break,        // Ctrl-C or Ctrl-Break seen by DOS
	NoMoreKeys,   // the program wanted a key that will never come
	Stopped,      // the front end stopped the run
};

struct RunResult {
	int status = 0;
	EndReason reason = EndReason::Returned;
	Ticks time = 0;
	std::string message; // why the machine ended the run, for the front end to report
};

} // namespace machine
