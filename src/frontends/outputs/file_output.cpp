#include "frontends/outputs/file_output.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "frontends/outputs/end_signals.h"
#include "frontends/outputs/temporaries.h"
#include "frontends/text/escaped.h"

namespace frontends {

namespace {

// Recordings are written in large pieces; a large buffer saves system calls for raw video.
constexpr std::size_t BufferBytes = 1 << 20;

// palette-show-XXXXXXXXXX.part: 28 bytes whatever the name beside it, 50 random bits.
constexpr int RandomLetters = 10;
constexpr int CreateAttempts = 64;

std::string cannot(const std::string& path, const std::string& why)
{
	return "cannot write " + escaped(path) + ": " + why;
}

std::string folder_of(const std::string& path)
{
	const std::size_t slash = path.rfind('/');
	if (slash == std::string::npos) {
		return ".";
	}
	return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
	const std::size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder path is in, open for making, renaming and removing files in it: the same folder
// however it is moved or renamed while the file is written. -1 with errno set.
int open_folder_of(const std::string& path)
{
	return ::open(folder_of(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The temporary's path as the user would name it, for messages.
std::string beside(const std::string& target, const std::string& name)
{
	const std::string folder = folder_of(target);
	return folder == "." && target.find('/') == std::string::npos ? name : folder == "/" ? "/" + name : folder + "/" + name;
}

} // namespace

std::string random_letters()
{
	static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz234567";
	unsigned char bytes[RandomLetters];
	if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
		// Without the kernel's randomness the name is still unusual; O_EXCL keeps it safe.
		auto mix = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
			^ (static_cast<std::uint64_t>(::getpid()) << 32);
		for (unsigned char& byte : bytes) {
			mix = mix * 6364136223846793005ull + 1442695040888963407ull;
			byte = static_cast<unsigned char>(mix >> 56);
		}
	}
	std::string letters;
	for (const unsigned char byte : bytes) {
		letters += Letters[byte & 31];
	}
	return letters;
}

int create_temporary(int folder, std::string& name, const std::function<std::string()>& letters)
{
	for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
		name = "palette-show-" + letters() + ".part";
		const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
		if (fd >= 0 || errno != EEXIST) {
			return fd;
		}
	}
	errno = EEXIST;
	return -1;
}

Destination find_destination(const std::string& path)
{
	Destination destination;
	destination.target = path;
	if (path.empty()) {
		destination.error = "cannot write a file with no name";
		return destination;
	}
	if (path == StandardOutputName) {
		destination.kind = Destination::Kind::InPlace;
		return destination;
	}
	struct stat info;
	if (::stat(path.c_str(), &info) != 0) {
		const int error = errno;
		struct stat link;
		if (error == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
			destination.error = cannot(path, "it is a symbolic link to nothing");
		} else if (error != ENOENT) {
			destination.error = cannot(path, std::strerror(error));
		}
		// A new name: made beside itself.
		return destination;
	}
	if (S_ISDIR(info.st_mode)) {
		destination.error = cannot(path, "it is a folder");
		return destination;
	}
	if (!S_ISREG(info.st_mode)) {
		destination.kind = Destination::Kind::InPlace;
		return destination;
	}
	struct stat link;
	if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
		// The file the links lead to is replaced; it must be the same file stat saw.
		char resolved[PATH_MAX];
		struct stat found;
		if (::realpath(path.c_str(), resolved) == nullptr || ::stat(resolved, &found) != 0
			|| found.st_dev != info.st_dev || found.st_ino != info.st_ino) {
			destination.error = cannot(path, "cannot tell which file its symbolic link leads to");
			return destination;
		}
		destination.target = resolved;
	}
	return destination;
}

OutputFile::~OutputFile()
{
	discard();
}

OutputFile::OutputFile(OutputFile&& other) noexcept
	: path_(std::move(other.path_)), target_(std::move(other.target_)),
	  temporary_(std::exchange(other.temporary_, {})), temporary_name_(std::exchange(other.temporary_name_, {})),
	  folder_(std::exchange(other.folder_, -1)), slot_(std::exchange(other.slot_, -1)),
	  file_(std::exchange(other.file_, nullptr)), size_(other.size_), error_(other.error_),
	  fresh_(std::move(other.fresh_)), number_(other.number_)
{
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept
{
	if (this != &other) {
		discard();
		path_ = std::move(other.path_);
		target_ = std::move(other.target_);
		temporary_ = std::exchange(other.temporary_, {});
		temporary_name_ = std::exchange(other.temporary_name_, {});
		folder_ = std::exchange(other.folder_, -1);
		slot_ = std::exchange(other.slot_, -1);
		file_ = std::exchange(other.file_, nullptr);
		size_ = other.size_;
		error_ = other.error_;
		fresh_ = std::move(other.fresh_);
		number_ = other.number_;
	}
	return *this;
}

std::string OutputFile::open(const std::string& path)
{
	discard();
	path_ = path;
	size_ = 0;
	error_ = 0;
	fresh_ = nullptr;
	number_ = 0;
	const Destination destination = find_destination(path);
	if (!destination.error.empty()) {
		return destination.error;
	}
	target_ = destination.target;
	int fd = -1;
	if (target_ == StandardOutputName) {
		fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
	} else if (destination.kind == Destination::Kind::InPlace) {
		// Nothing to truncate on a device or a FIFO; a FIFO with no reader waits here for one.
		const OutsideWait wait;
		fd = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
	} else {
		fd = create_temporary_for_target();
	}
	return take_descriptor(fd);
}

int OutputFile::create_temporary_for_target()
{
	folder_ = open_folder_of(target_);
	if (folder_ < 0) {
		return -1;
	}
	const int fd = create_temporary(folder_, temporary_name_);
	if (fd < 0) {
		const int error = errno;
		::close(std::exchange(folder_, -1));
		temporary_name_.clear();
		errno = error;
		return -1;
	}
	temporary_ = beside(target_, temporary_name_);
	slot_ = note_temporary(folder_, temporary_name_);
	return fd;
}

std::string OutputFile::open_fresh(FreshNames names, int n)
{
	discard();
	path_ = names(n);
	size_ = 0;
	error_ = 0;
	fresh_ = std::move(names);
	number_ = n;
	if (path_.empty()) {
		return "cannot write a file with no name";
	}
	// The name is new, whatever is there by the commit: nothing under it is looked at or
	// followed, the temporary goes beside it.
	target_ = path_;
	return take_descriptor(create_temporary_for_target());
}

std::string OutputFile::take_descriptor(int fd)
{
	if (fd < 0) {
		return cannot(path_, std::strerror(errno));
	}
	file_ = ::fdopen(fd, "wb");
	if (file_ == nullptr) {
		const int error = errno;
		::close(fd);
		discard();
		return cannot(path_, std::strerror(error));
	}
	std::setvbuf(file_, nullptr, _IOFBF, BufferBytes);
	return {};
}

void OutputFile::take_fresh_name()
{
	for (;;) {
		const int error = link_new(folder_, temporary_name_, name_of(target_));
		if (error != EEXIST) {
			if (error != 0) {
				keep_error(error);
			}
			return;
		}
		std::string next = fresh_(number_ + 1);
		if (next.empty()) {
			keep_error(EEXIST);
			return;
		}
		++number_;
		path_ = next;
		target_ = std::move(next);
	}
}

void OutputFile::keep_error(int error)
{
	if (error_ == 0) {
		error_ = error != 0 ? error : EIO;
	}
}

bool OutputFile::failed() const
{
	return error_ != 0 || (file_ != nullptr && std::ferror(file_) != 0);
}

void OutputFile::write(const void* data, std::size_t size)
{
	if (file_ == nullptr || error_ != 0 || size == 0) {
		return;
	}
	// Written in place, a pipe or a FIFO blocks while its reader takes nothing.
	const OutsideWait wait(temporary_.empty());
	if (std::fwrite(data, 1, size, file_) != size) {
		keep_error(errno);
		return;
	}
	size_ += size;
}

void OutputFile::overwrite(std::uint64_t offset, std::string_view bytes)
{
	if (file_ == nullptr || error_ != 0) {
		return;
	}
	if (::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0
		|| std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || ::fseeko(file_, 0, SEEK_END) != 0) {
		keep_error(errno);
	}
}

std::string OutputFile::failure() const
{
	return cannot(path_, std::strerror(error_));
}

std::string OutputFile::commit()
{
	if (file_ == nullptr) {
		return cannot(path_, "not open");
	}
	const OutsideWait wait(temporary_.empty());
	if (std::fflush(file_) != 0) {
		keep_error(errno);
	}
	if (std::ferror(file_) != 0) {
		keep_error(EIO);
	}
	// On the disk before it takes the name: a crash then leaves the old file or the new one.
	if (!temporary_.empty() && error_ == 0 && ::fdatasync(::fileno(file_)) != 0) {
		keep_error(errno);
	}
	if (std::fclose(std::exchange(file_, nullptr)) != 0) {
		keep_error(errno);
	}
	if (!temporary_.empty()) {
		if (error_ == 0 && fresh_) {
			take_fresh_name();
		} else if (error_ == 0
			&& ::renameat(folder_, temporary_name_.c_str(), folder_, name_of(target_).c_str()) != 0) {
			keep_error(errno);
		}
		if (error_ != 0) {
			::unlinkat(folder_, temporary_name_.c_str(), 0);
		}
		drop_temporary();
	}
	return error_ != 0 ? failure() : std::string();
}

void OutputFile::discard()
{
	if (file_ != nullptr) {
		// What the buffer holds for a pipe is written out as the stream closes.
		const OutsideWait wait(temporary_.empty());
		std::fclose(std::exchange(file_, nullptr));
	}
	if (!temporary_.empty()) {
		::unlinkat(folder_, temporary_name_.c_str(), 0);
		drop_temporary();
	}
}

void OutputFile::drop_temporary()
{
	forget_temporary(std::exchange(slot_, -1));
	temporary_.clear();
	temporary_name_.clear();
	if (folder_ >= 0) {
		::close(std::exchange(folder_, -1));
	}
}

int link_new(const std::string& file, const std::string& name)
{
	return link_new(AT_FDCWD, file, name);
}

int link_new(int folder, const std::string& file, const std::string& name)
{
	if (::renameat2(folder, file.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
		return 0;
	}
	if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
		return errno;
	}
	return link_new_by_hard_link(folder, file, name);
}

int link_new_by_hard_link(const std::string& file, const std::string& name)
{
	return link_new_by_hard_link(AT_FDCWD, file, name);
}

int link_new_by_hard_link(int folder, const std::string& file, const std::string& name)
{
	// linkat fails with EEXIST, whatever name is, even a link to nothing.
	if (::linkat(folder, file.c_str(), folder, name.c_str(), 0) == 0) {
		::unlinkat(folder, file.c_str(), 0);
		return 0;
	}
	const int error = errno;
	if (error != EPERM && error != EOPNOTSUPP) {
		return error;
	}
	// A file system without hard links (FAT): the name is claimed by an empty file made
	// exclusively, and the file renamed over the claim.
	const int claim = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (claim < 0) {
		return errno;
	}
	::close(claim);
	if (::renameat(folder, file.c_str(), folder, name.c_str()) != 0) {
		const int failed = errno;
		::unlinkat(folder, name.c_str(), 0);
		return failed;
	}
	return 0;
}

int try_folder(const std::string& folder)
{
	const int at = open_folder_of(folder + "/-");
	if (at < 0) {
		return errno != 0 ? errno : EIO;
	}
	std::string name;
	const int fd = create_temporary(at, name);
	const int error = fd < 0 ? (errno != 0 ? errno : EIO) : 0;
	if (fd >= 0) {
		::close(fd);
		::unlinkat(at, name.c_str(), 0);
	}
	::close(at);
	return error;
}

std::string write_file(const std::string& path, std::string_view bytes)
{
	OutputFile file;
	if (std::string error = file.open(path); !error.empty()) {
		return error;
	}
	file.write(bytes);
	return file.commit();
}

} // namespace frontends
