/*
 * Finds outputs that cannot be written, or that would overwrite one another, before anything is
 * written to them. check_outputs takes the outputs in order: each goes to check_folder or
 * check_file, which returns an error text or fills an Identity to compare with those of earlier
 * outputs. The first error ends the check. names_open_file and names_terminal stand apart: they
 * hold what a path leads to against an open descriptor.
 */
#include "frontends/outputs/output_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "frontends/text/escaped.h"
#include "frontends/outputs/file_output.h"

namespace frontends {

namespace {

// What a name will be written to: a file that exists, by device and inode (however many
// links and names lead to it), or a new one, by its folder's canonical path and its name.
struct Identity {
	bool exists = false;
	dev_t device = 0;
	ino_t inode = 0;
	// Filled only for a new file, which has no inode to compare yet.
	std::string canonical;
	// A character device (/dev/null, a terminal) takes any number of outputs.
	bool shared = false;

	bool operator==(const Identity& other) const
	{
		return exists == other.exists
			&& (exists ? device == other.device && inode == other.inode : canonical == other.canonical);
	}
};

// What an output's name leads to now ("-": standard output).
int stat_output(const std::string& path, struct stat& info)
{
	return path == StandardOutputName ? ::fstat(STDOUT_FILENO, &info) : ::stat(path.c_str(), &info);
}

std::string cannot(const std::string& path, int error)
{
	return "cannot write " + escaped(path) + ": " + std::strerror(error);
}

std::string check_folder(const NamedOutput& output, Identity& identity)
{
	struct stat info;
	if (::stat(output.path.c_str(), &info) != 0) {
		return "cannot write into " + escaped(output.path) + ": " + std::strerror(errno);
	}
	if (!S_ISDIR(info.st_mode)) {
		return "cannot write into " + escaped(output.path) + ": it is not a folder";
	}
	identity = {true, info.st_dev, info.st_ino, {}};
	if (const int error = try_folder(output.path); error != 0) {
		return "cannot write into " + escaped(output.path) + ": " + std::strerror(error);
	}
	return {};
}

// Standard output ("-"): open for writing, and the file it is.
std::string check_standard_output(Identity& identity)
{
	struct stat info;
	// Fails when the descriptor is closed; fstat is then skipped, so errno is still fcntl's.
	const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
	if (flags < 0 || ::fstat(STDOUT_FILENO, &info) != 0) {
		return std::string("cannot write standard output: ") + std::strerror(errno);
	}
	// The access mode is a field of values, not single flags, so it is masked out and compared
	// whole.
	if ((flags & O_ACCMODE) == O_RDONLY) {
		return std::string("cannot write standard output: ") + std::strerror(EBADF);
	}
	identity = {true, info.st_dev, info.st_ino, {}, S_ISCHR(info.st_mode)};
	return {};
}

std::string check_file(const NamedOutput& output, Identity& identity)
{
	if (output.path == StandardOutputName) {
		return check_standard_output(identity);
	}
	const Destination destination = find_destination(output.path);
	if (!destination.error.empty()) {
		return destination.error;
	}
	const std::string& target = destination.target;
	const std::size_t slash = target.rfind('/');
	// "a.png" gives folder "." and name "a.png", "/a.png" gives "/", and "out/a.png" gives "out".
	// "out/" leaves the name empty, which is refused below when nothing exists there.
	const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
	const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
	struct stat info;
	if (::stat(target.c_str(), &info) == 0) {
		identity = {true, info.st_dev, info.st_ino, {}, S_ISCHR(info.st_mode)};
		if (destination.kind == Destination::Kind::InPlace) {
			// Writing in place needs permission on the file itself and no temporary beside it, so
			// the folder is not tried.
			return ::access(target.c_str(), W_OK) == 0 ? std::string() : cannot(output.path, errno);
		}
	} else {
		char resolved[PATH_MAX];
		// The file does not exist, so only its folder can be resolved. "out/a.png" and
		// "./out/a.png" then get the same canonical name and count as one file.
		if (::realpath(folder.c_str(), resolved) == nullptr) {
			return errno == ENOENT ? "cannot write " + escaped(output.path) + ": there is no folder " + escaped(folder)
								   : cannot(output.path, errno);
		}
		// pathconf gives -1 when there is no limit or it cannot tell; the length is then not
		// checked.
		const long longest = ::pathconf(resolved, _PC_NAME_MAX);
		if (name.empty() || (longest > 0 && name.size() > static_cast<std::size_t>(longest))) {
			return cannot(output.path, name.empty() ? EISDIR : ENAMETOOLONG);
		}
		identity = {false, 0, 0, std::string(resolved) + "/" + name};
	}
	if (const int error = try_folder(folder); error != 0) {
		return cannot(output.path, error);
	}
	return {};
}

} // namespace

std::string check_outputs(const std::vector<NamedOutput>& outputs)
{
	std::vector<Identity> identities;
	for (const NamedOutput& output : outputs) {
		Identity identity;
		const std::string error = output.folder ? check_folder(output, identity) : check_file(output, identity);
		if (!error.empty()) {
			return error;
		}
		// An error returns before the push below, so identities[i] always belongs to outputs[i].
		// Folders are pushed too, to keep the two in step, but are never compared: several outputs
		// may share one.
		for (std::size_t i = 0; i < identities.size(); ++i) {
			if (!output.folder && !outputs[i].folder && !identity.shared && identities[i] == identity) {
				return escaped(outputs[i].option) + " and " + escaped(output.option)
					+ " name one file: the one written first would be lost";
			}
		}
		identities.push_back(identity);
	}
	return {};
}

bool names_open_file(const std::string& path, int fd)
{
	struct stat named;
	struct stat open;
	return stat_output(path, named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev
		&& named.st_ino == open.st_ino;
}

bool names_terminal(const std::string& path, int fd)
{
	struct stat named;
	struct stat open;
	// st_rdev, the device a node stands for, is compared instead of the inode, since one terminal
	// can have several nodes. It means something only for a device, hence the S_ISCHR test first.
	if (::isatty(fd) == 0 || stat_output(path, named) != 0 || ::fstat(fd, &open) != 0 || !S_ISCHR(named.st_mode)) {
		return false;
	}
	// /dev/tty is character device 5, 0 whichever terminal it stands for.
	return named.st_rdev == open.st_rdev || named.st_rdev == ::makedev(5, 0);
}

} // namespace frontends
