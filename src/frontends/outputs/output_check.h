#pragma once
// The files a run will write, checked before anything runs: each can be made where it is named,
// and no two name one file (which would lose the first one written).

#include <string>
#include <vector>

namespace frontends {

struct NamedOutput {
	std::string option; // how the command line named it, e.g. "--screenshot 4:a.png"
	std::string path;
	// A folder files are made in, under names of their own.
	bool folder = false;
};

// Empty when every output can be written, else one line for the user. Changes no file: the
// check makes one temporary in each folder and removes it at once.
std::string check_outputs(const std::vector<NamedOutput>& outputs);

// Whether path leads to the file open as fd (an output that is standard output, say).
bool names_open_file(const std::string& path, int fd);

// Whether path leads to the terminal open as fd: the same device under any name
// (/dev/stdout, /proc/self/fd/1, /dev/pts/N), or /dev/tty, the process's own terminal.
bool names_terminal(const std::string& path, int fd);

} // namespace frontends
