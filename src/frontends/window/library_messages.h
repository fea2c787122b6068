#pragma once
// What libraries write to standard error while the window opens. SDL and the display
// libraries under it print warnings of their own there ("XDG_RUNTIME_DIR is invalid ..."),
// which would stay on a terminal that the terminal front end then takes over when no window
// opens. While a LibraryMessages lives, standard error (the file descriptor, so child
// processes and C libraries too) goes to a temporary file instead.

#include <cstdio>
#include <string>

namespace window {

class LibraryMessages {
public:
	LibraryMessages();
	~LibraryMessages();
	LibraryMessages(const LibraryMessages&) = delete;
	LibraryMessages& operator=(const LibraryMessages&) = delete;

	// Puts standard error back and returns what was written meanwhile.
	std::string release();

private:
	int saved_ = -1;
	std::FILE* file_ = nullptr;
};

} // namespace window
