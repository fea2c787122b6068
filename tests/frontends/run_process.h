#pragma once
// Runs the palette-show executable in a process of its own, as a user would, and collects what
// it printed and how it ended.

#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
	int status = -1; // exit status, or 128 + signal
	std::string out;
	std::string err;
};

ProcessResult run_palette_show(const std::vector<std::string>& arguments);

// A fresh directory for one test's files.
std::string scratch_directory();

std::string read_file(const std::string& path);

} // namespace testing_support
