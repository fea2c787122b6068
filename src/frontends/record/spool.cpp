/*
 * Keeps pictures in a temporary file and gives them back in the same order. Each is stored as a
 * Head, its colours, its changed indices and its beam changes; the Head holds the sizes that read
 * needs for the last two. The file is made by the first append, and rewind must stand between the
 * last append and the first read. The first failure stays in error_, after which append does
 * nothing and read returns false.
 */
#include "frontends/record/spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

namespace record {

namespace {

// A picture's fixed part as it is stored, before its colours and changed indices.
struct Head {
	std::int32_t width;
	std::int32_t height;
	std::uint32_t frames;
	std::int32_t x;
	std::int32_t y;
	std::int32_t w;
	std::int32_t h;
	// A count of entries, not of bytes; read sizes its vector by it.
	std::uint32_t beam_changes;
	std::uint8_t mode;
	std::uint8_t pixel_mask;
	std::uint8_t timing;
	std::uint8_t beam;
	machine::Ticks blank_from;
};
// The changes are written and read back as raw bytes, which is valid only for a trivially copyable
// type.
static_assert(std::is_trivially_copyable_v<machine::DacChange>);

constexpr std::size_t BufferBytes = 1 << 20;

} // namespace

PictureSpool::~PictureSpool()
{
	if (file_ != nullptr) {
		std::fclose(std::exchange(file_, nullptr));
	}
}

void PictureSpool::fail(const char* what, int error)
{
	// Later failures often follow from the first, so that one is kept. A read cut short by the end
	// of the file need not set errno, hence EIO in place of 0.
	if (error_.empty()) {
		error_ = std::string(what) + ": " + std::strerror(error != 0 ? error : EIO);
	}
}

bool PictureSpool::create()
{
	const char* tmpdir = std::getenv("TMPDIR");
	const std::string dir = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
	// A file with no name at all where the file system allows it; else a fresh name, removed
	// at once.
	int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
	if (fd < 0) {
		// mkostemp writes the name it chose over the X's, so the string must be writable, and
		// unlink then gets the real name.
		std::string name = dir + "/palette-show-spool-XXXXXX";
		fd = ::mkostemp(name.data(), O_CLOEXEC);
		if (fd < 0) {
			fail(("cannot make a temporary file in " + dir).c_str(), errno);
			return false;
		}
		::unlink(name.c_str());
	}
	file_ = ::fdopen(fd, "w+b");
	if (file_ == nullptr) {
		// The descriptor is still ours when fdopen fails. The error is noted before close, which
		// could change errno.
		fail("cannot open the temporary file", errno);
		::close(fd);
		return false;
	}
	// The buffer has to be set before anything else is done with the stream.
	std::setvbuf(file_, nullptr, _IOFBF, BufferBytes);
	return true;
}

void PictureSpool::append(const StoredPicture& picture)
{
	if (!error_.empty() || (file_ == nullptr && !create())) {
		return;
	}
	const Head head{picture.width, picture.height, picture.frames, picture.x, picture.y, picture.w, picture.h,
		static_cast<std::uint32_t>(picture.beam_changes.size()), static_cast<std::uint8_t>(picture.mode),
		picture.pixel_mask, static_cast<std::uint8_t>(picture.timing), static_cast<std::uint8_t>(picture.beam),
		picture.blank_from};
	const std::size_t change_bytes = picture.beam_changes.size() * sizeof(machine::DacChange);
	// Empty beam changes are skipped because fwrite returns 0 for items of size 0, which would
	// look like a failure here.
	if (std::fwrite(&head, sizeof head, 1, file_) != 1
		|| std::fwrite(picture.colours.data(), sizeof picture.colours, 1, file_) != 1
		|| (!picture.changed.empty()
			&& std::fwrite(picture.changed.data(), 1, picture.changed.size(), file_) != picture.changed.size())
		|| (change_bytes != 0 && std::fwrite(picture.beam_changes.data(), change_bytes, 1, file_) != 1)) {
		fail("cannot write the temporary file", errno);
		return;
	}
	bytes_ += sizeof head + sizeof picture.colours + picture.changed.size() + change_bytes;
}

void PictureSpool::rewind()
{
	// The flush brings out write errors still hidden in the buffer, and a stream must be flushed
	// or repositioned between writing and reading.
	if (file_ != nullptr && error_.empty() && (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)) {
		fail("cannot write the temporary file", errno);
	}
}

bool PictureSpool::read(StoredPicture& picture)
{
	if (file_ == nullptr || !error_.empty()) {
		return false;
	}
	Head head{};
	if (std::fread(&head, sizeof head, 1, file_) != 1) {
		// Without a stream error this is the normal end: false, with error_ left empty.
		if (std::ferror(file_) != 0) {
			fail("cannot read the temporary file", errno);
		}
		return false;
	}
	picture.width = head.width;
	picture.height = head.height;
	picture.frames = head.frames;
	picture.x = head.x;
	picture.y = head.y;
	picture.w = head.w;
	picture.h = head.h;
	// One byte for each pixel of the changed rectangle: 10 x 4 gives 40 bytes.
	picture.changed.resize(static_cast<std::size_t>(head.w) * static_cast<std::size_t>(head.h));
	picture.mode = static_cast<machine::VideoMode>(head.mode);
	picture.pixel_mask = head.pixel_mask;
	picture.timing = static_cast<machine::DacTiming>(head.timing);
	picture.beam = head.beam != 0;
	picture.blank_from = head.blank_from;
	picture.beam_changes.resize(head.beam_changes);
	const std::size_t change_bytes = picture.beam_changes.size() * sizeof(machine::DacChange);
	// Once a Head has been read its picture must follow whole, so the end of the file is a failure
	// here.
	if (std::fread(picture.colours.data(), sizeof picture.colours, 1, file_) != 1
		|| (!picture.changed.empty()
			&& std::fread(picture.changed.data(), 1, picture.changed.size(), file_) != picture.changed.size())
		|| (change_bytes != 0 && std::fread(picture.beam_changes.data(), change_bytes, 1, file_) != 1)) {
		fail("cannot read the temporary file", errno);
		return false;
	}
	return true;
}

} // namespace record
