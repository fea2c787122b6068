/*
 * Points the standard error descriptor at a temporary file until the first release, explicit or
 * from the destructor; later calls return an empty string.
 */
#include "frontends/window/library_messages.h"

#include <unistd.h>

namespace window {

LibraryMessages::LibraryMessages()
{
	std::fflush(stderr);
	file_ = std::tmpfile();
	saved_ = file_ != nullptr ? ::dup(STDERR_FILENO) : -1;
	if (saved_ < 0 || ::dup2(::fileno(file_), STDERR_FILENO) < 0) {
		// Nothing is held back: the messages go where they would have.
		if (saved_ >= 0) {
			::close(saved_);
			saved_ = -1;
		}
	}
}

LibraryMessages::~LibraryMessages()
{
	release();
}

std::string LibraryMessages::release()
{
	std::string text;
	if (saved_ >= 0) {
		// Text still buffered must reach the temporary file before the descriptor is switched
		// back.
		std::fflush(stderr);
		::dup2(saved_, STDERR_FILENO);
		::close(saved_);
		saved_ = -1;
		// The duplicated descriptor shares this file's offset, which writing left at the end.
		std::rewind(file_);
		char buffer[4096];
		for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) {
			text.append(buffer, got);
		}
	}
	if (file_ != nullptr) {
		std::fclose(file_);
		file_ = nullptr;
	}
	return text;
}

} // namespace window
