#pragma once
// A file written piece by piece that appears whole or not at all: the bytes go to a temporary
// name beside the target, renamed over it only once everything is written and closed.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace record {

class FileSink {
public:
	FileSink() = default;
	~FileSink();
	FileSink(FileSink&& other) noexcept;
	FileSink& operator=(FileSink&& other) noexcept;
	FileSink(const FileSink&) = delete;
	FileSink& operator=(const FileSink&) = delete;

	// Creates the temporary beside path. Empty on success, else one line saying what failed.
	std::string open(const std::string& path);

	// Appends bytes. The first failure is kept; later writes do nothing.
	void write(const void* data, std::size_t size);
	void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }

	// Writes bytes over ones written before, offset bytes from the start.
	void overwrite(std::uint64_t offset, std::string_view bytes);

	// Bytes written so far.
	std::uint64_t size() const { return size_; }
	bool failed() const { return error_ != 0; }
	const std::string& path() const { return path_; }

	// Closes the temporary and renames it over the target; empty on success, else one line.
	// The temporary is gone either way.
	std::string commit();

	// Drops what was written.
	void discard();

private:
	void keep_error(int error);

	std::string path_;
	std::string temporary_;
	std::FILE* file_ = nullptr;
	std::uint64_t size_ = 0;
	int error_ = 0;
};

} // namespace record
