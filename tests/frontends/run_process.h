#pragma once
// Runs the palette-show executable in a process of its own, as a user would, and collects what
// it printed and how it ended.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
	int status = -1; // exit status, or 128 + signal
	std::string out;
	std::string err;
};

ProcessResult run_palette_show(const std::vector<std::string>& arguments);

// The same, with while_running called with the process's id once it has started (to signal it,
// say) before its end is awaited.
ProcessResult run_palette_show(const std::vector<std::string>& arguments,
	const std::function<void(pid_t)>& while_running);

// A fresh directory for one test's files, removed with them when the test ends.
std::string scratch_directory();

std::string read_file(const std::string& path);

} // namespace testing_support
