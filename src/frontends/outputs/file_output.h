#pragma once
// Every file palette-show writes goes through here: screenshots, the frame buffer, the trace,
// recordings and saved keys.
//
// A regular file, or a name not taken yet, appears whole or not at all: the bytes go to a new
// temporary file beside it (palette-show-XXXXXXXXXX.part: created exclusively, never through a
// link, under a random name short enough for any name beside it), which is renamed over the
// name once everything is written, flushed to the disk and closed. Until then nothing under the
// name changes; a run killed outright leaves at most such a temporary. The temporary is made,
// renamed and removed through a descriptor of its folder opened with it, so a folder moved or
// renamed while the file is written still gets the file, and no temporary stays in it. The
// file gets the permissions any new file gets (the umask's).
//
// A name that is a symbolic link is followed: the file it leads to is written the same way and
// the link stays. A link to nothing is refused rather than followed.
//
// A name that leads to something other than a regular file (a terminal, a FIFO, a pipe such as
// /dev/stdout, a device) is written in place as the bytes come, never replaced. A folder is
// refused.
//
// The name "-" is standard output, by the usual convention: written in place, as the bytes
// come, through a copy of descriptor 1 (so a file it was opened to by ">>" is appended to).
//
// A name picked because it was free (the next number of a series) is written with open_fresh
// instead: its commit never replaces anything, and when the name has been taken meanwhile (by
// another program, or another palette-show writing to the same folder) the file goes under the
// next name of the series.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace frontends {

inline constexpr std::string_view StandardOutputName = "-";

// Where the bytes for a name go.
struct Destination {
	enum class Kind { Replace, InPlace };
	Kind kind = Kind::Replace;
	// The file to rename over (the name itself, or the file its links lead to), or the name to
	// open in place.
	std::string target;
	// Empty when the name can be written, else one line saying why not.
	std::string error;
};

// Looks at what path names now, without changing anything.
Destination find_destination(const std::string& path);

// The n-th name of a series of fresh names, all in one folder; empty past the last one.
using FreshNames = std::function<std::string(int n)>;

class OutputFile {
public:
	OutputFile() = default;
	~OutputFile();
	OutputFile(OutputFile&& other) noexcept;
	OutputFile& operator=(OutputFile&& other) noexcept;
	OutputFile(const OutputFile&) = delete;
	OutputFile& operator=(const OutputFile&) = delete;

	// Creates the temporary beside path, or opens what path names for writing in place. Empty
	// on success, else one line saying what failed.
	std::string open(const std::string& path);

	// Creates the temporary beside names(n), a name found free: commit puts the file under the
	// first of names(n), names(n + 1), ... that nothing has taken, never over anything. names
	// is called on the thread that commits.
	std::string open_fresh(FreshNames names, int n);

	// Appends bytes. The first failure is kept; later writes do nothing.
	void write(const void* data, std::size_t size);
	void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }

	// Writes bytes over ones written before, offset bytes from the start (fails in place on
	// what cannot seek, such as a pipe).
	void overwrite(std::uint64_t offset, std::string_view bytes);

	// The open file as a stdio stream, for writers that format as they go; a failure of theirs
	// counts as this file's. Null when not open.
	std::FILE* stream() const { return file_; }
	// Such a writer's failure, with its errno, which the stream's error flag alone does not
	// keep: the file fails with it unless it failed before.
	void note_error(int error) { keep_error(error); }

	// Bytes written so far with write.
	std::uint64_t size() const { return size_; }
	bool failed() const;
	bool is_open() const { return file_ != nullptr; }
	// The name written; after a commit of a fresh name, the one it took.
	const std::string& path() const { return path_; }
	// The number of the fresh name written, as path.
	int number() const { return number_; }
	// Where the temporary is; empty when writing in place or not open.
	const std::string& temporary() const { return temporary_; }

	// Closes the file and puts it under its name; empty on success, else one line. The
	// temporary is gone either way.
	std::string commit();

	// Drops what was written: the temporary is removed (what was written in place stays).
	void discard();

private:
	void keep_error(int error);
	std::string failure() const;
	int create_temporary_for_target();
	void drop_temporary();
	std::string take_descriptor(int fd);
	void take_fresh_name();

	std::string path_;
	std::string target_;
	// The temporary's path for messages, and its name in folder_, the descriptor of the
	// target's folder through which it is made, committed and removed.
	std::string temporary_;
	std::string temporary_name_;
	int folder_ = -1;
	int slot_ = -1;
	std::FILE* file_ = nullptr;
	std::uint64_t size_ = 0;
	int error_ = 0;
	FreshNames fresh_;
	int number_ = 0;
};

// Gives file the name without replacing anything under it: 0, or the errno (EEXIST when the
// name is taken). Where the folder's file system cannot rename that way, a hard link does it.
int link_new(const std::string& file, const std::string& name);
// The same for two names in the folder open as the descriptor folder.
int link_new(int folder, const std::string& file, const std::string& name);
// The same by a hard link alone, then the file's own name removed.
int link_new_by_hard_link(const std::string& file, const std::string& name);
int link_new_by_hard_link(int folder, const std::string& file, const std::string& name);

// Ten letters of [a-z2-7] from the kernel's randomness: what makes a temporary's name unusual.
std::string random_letters();

// A new file in folder (a descriptor) that nobody else can have made or linked, named
// palette-show-LETTERS.part with letters from letters(): created exclusively, never through a
// symbolic link. A name something already has (a file, a link, a folder) is not opened but
// given up for new letters, up to 64 names in all. Returns its descriptor and sets name, or -1
// with errno set (EEXIST when every name tried was taken).
int create_temporary(int folder, std::string& name, const std::function<std::string()>& letters = random_letters);

// Makes a temporary in folder and removes it: 0 when files can be made there, else the errno.
int try_folder(const std::string& folder);

// Writes bytes to path as an OutputFile does. Empty on success, else one line.
std::string write_file(const std::string& path, std::string_view bytes);

} // namespace frontends
