/*
 * Writes a file under a temporary name beside its destination and renames it into place only when
 * every step succeeded. After open come the writes, then commit, or discard to drop them. The
 * first error is kept and turns later writes into nothing, so callers may check once, at commit.
 */
#include "frontends/record/file_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace record {

namespace {

// Recordings are written in large pieces; a large buffer saves system calls for raw video.
constexpr std::size_t BufferBytes = 1 << 20;

} // namespace

FileSink::~FileSink()
{
	discard();
}

FileSink::FileSink(FileSink&& other) noexcept
	: path_(std::move(other.path_)), temporary_(std::move(other.temporary_)),
	  file_(std::exchange(other.file_, nullptr)), size_(other.size_), error_(other.error_)
{
}

FileSink& FileSink::operator=(FileSink&& other) noexcept
{
	if (this != &other) {
		// Before the names are replaced: discard removes the file temporary_ still names.
		discard();
		path_ = std::move(other.path_);
		temporary_ = std::move(other.temporary_);
		file_ = std::exchange(other.file_, nullptr);
		size_ = other.size_;
		error_ = other.error_;
	}
	return *this;
}

std::string FileSink::open(const std::string& path)
{
	discard();
	path_ = path;
	temporary_ = path + ".part-" + std::to_string(::getpid());
	size_ = 0;
	error_ = 0;
	file_ = std::fopen(temporary_.c_str(), "wb");
	if (file_ == nullptr) {
		return "cannot write " + path + ": " + std::strerror(errno);
	}
	std::setvbuf(file_, nullptr, _IOFBF, BufferBytes);
	return {};
}

void FileSink::keep_error(int error)
{
	if (error_ == 0) {
		// A failure that left errno at 0 is kept as EIO, since 0 means no error.
		error_ = error != 0 ? error : EIO;
	}
}

void FileSink::write(const void* data, std::size_t size)
{
	if (file_ == nullptr || error_ != 0 || size == 0) {
		return;
	}
	if (std::fwrite(data, 1, size, file_) != size) {
		keep_error(errno);
		return;
	}
	size_ += size;
}

void FileSink::overwrite(std::uint64_t offset, std::string_view bytes)
{
	if (file_ == nullptr || error_ != 0) {
		return;
	}
	// Returns to the end so that the next write appends; size_ stays, so the bytes should replace
	// ones already written.
	if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0
		|| std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()
		|| std::fseek(file_, 0, SEEK_END) != 0) {
		keep_error(errno);
	}
}

std::string FileSink::commit()
{
	if (file_ == nullptr) {
		return "cannot write " + path_ + ": not open";
	}
	// Closing writes out what is still buffered, so a full disk may show only here, before the
	// rename.
	if (std::fclose(std::exchange(file_, nullptr)) != 0) {
		keep_error(errno);
	}
	if (error_ == 0 && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
		keep_error(errno);
	}
	if (error_ != 0) {
		std::remove(temporary_.c_str());
		return "cannot write " + path_ + ": " + std::strerror(error_);
	}
	return {};
}

void FileSink::discard()
{
	// Null after commit, so a finished file stays.
	if (file_ != nullptr) {
		std::fclose(std::exchange(file_, nullptr));
		std::remove(temporary_.c_str());
	}
}

} // namespace record
