/*
 * Writes the bytes to a temporary file and renames it to the target, removing the temporary if the
 * write, close or rename fails.
 */
#include "frontends/common/file_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace frontends {

std::string write_file_atomically(const std::string& path, std::string_view bytes)
{
	// The same directory lets the rename stay within one file system; the process id keeps two
	// processes apart.
	const std::string temporary = path + ".part-" + std::to_string(::getpid());
	std::FILE* file = std::fopen(temporary.c_str(), "wb");
	if (file == nullptr) {
		return "cannot write " + path + ": " + std::strerror(errno);
	}
	const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	// fclose may change errno, so the write's error is kept first.
	const int saved = errno;
	const bool closed = std::fclose(file) == 0;
	if (!written || !closed) {
		std::remove(temporary.c_str());
		return "cannot write " + path + ": " + std::strerror(written ? errno : saved);
	}
	if (std::rename(temporary.c_str(), path.c_str()) != 0) {
		const int error = errno;
		std::remove(temporary.c_str());
		return "cannot write " + path + ": " + std::strerror(error);
	}
	return {};
}

} // namespace frontends
