#pragma once
// Pictures of a clip set aside in a temporary file, to be played back later in the order they
// came: an encoder that cannot start until it has seen the whole clip keeps it here rather than
// in memory. The file has no name (it is gone once closed, however the program ends), in
// $TMPDIR or /tmp.

#include <cstdint>
#include <cstdio>
#include <string>

#include "frontends/record/clip.h"

namespace record {

class PictureSpool {
public:
	PictureSpool() = default;
	~PictureSpool();
	PictureSpool(const PictureSpool&) = delete;
	PictureSpool& operator=(const PictureSpool&) = delete;

	// Adds a picture at the end. The first failure is kept; later calls do nothing.
	void append(const StoredPicture& picture);

	// From now on read gives the pictures back from the first; append may not follow.
	void rewind();
	// The next picture; false after the last or on failure.
	bool read(StoredPicture& picture);

	// Bytes in the file.
	std::uint64_t bytes() const { return bytes_; }
	// Empty, or what failed.
	const std::string& error() const { return error_; }

private:
	bool create();
	void fail(const char* what, int error);

	std::FILE* file_ = nullptr;
	std::uint64_t bytes_ = 0;
	std::string error_;
};

} // namespace record
