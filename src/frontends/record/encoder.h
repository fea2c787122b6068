#pragma once
// The encoding end of a recording: takes the clip's pictures in order as they come and writes
// them in the recording's format, keeping only what its format needs to see ahead.
//
// GIF and y4m write each picture as it comes (GIF a few VGA frames late: its last slot depends
// on the clip's length). An APNG is indexed or true colour by the colours of the whole clip,
// which its header comes before: its pictures wait in a temporary file until the clip has
// shown more than 256 colours (true colour: those pictures are written, and every one after
// as it comes) or has ended (indexed, with the colours it showed). Its frame count comes
// first too, in acTL, filled in at the end; a pipe or a device cannot be written back to, so
// there every picture waits in the temporary file while the frames are counted, and the file
// is written at the end.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "frontends/record/apng_writer.h"
#include "frontends/record/clip.h"
#include "frontends/record/file_sink.h"
#include "frontends/record/settings.h"
#include "frontends/record/spool.h"
#include "frontends/record/writers.h"

namespace record {

class Encoder {
public:
	// The recording's size follows from the size of the clip's first picture; at the VGA's own
	// size, a mode 13h first picture of a machine in beam timing makes it 640 x 400, every dot.
	Encoder(FileSink& sink, Format format, const Settings& settings, int first_width, int first_height,
		bool every_dot = false);
	~Encoder();
	Encoder(const Encoder&) = delete;
	Encoder& operator=(const Encoder&) = delete;

	// Whether picture, the next one, can be taken now.
	bool ready(const StoredPicture& picture, const Clip::State& state) const;
	// The clip has total_frames in all: before any picture that was not ready.
	void set_length(std::uint64_t total_frames);
	void add(const StoredPicture& picture);
	// After the last picture; progress hears of the frames written while it works. Empty on
	// success, else what failed.
	std::string finish(const std::function<void(std::uint64_t done)>& progress = {});

	// VGA frames written so far; read from any thread.
	std::uint64_t done() const { return done_.load(std::memory_order_relaxed); }
	int width() const { return width_; }
	int height() const { return height_; }
	// GIF frames that showed more than 256 colours, written with the nearest of 256.
	std::uint64_t inexact_frames() const { return writer_ != nullptr ? writer_->inexact_frames() : 0; }
	// The frames the file holds.
	std::uint64_t file_frames() const { return writer_ != nullptr ? writer_->file_frames() : 0; }

private:
	void start_writer(const std::vector<machine::Rgb>& palette);
	void write(const Picture& picture);
	// The pictures set aside, written now that the writer has started.
	void write_spooled(const std::function<void(std::uint64_t done)>& progress);

	FileSink& sink_;
	Format format_;
	Settings settings_;
	int width_ = 0;
	int height_ = 0;
	WriterSettings writing_;
	Playback playback_;
	std::unique_ptr<PictureWriter> writer_;
	// An APNG's pictures until its colours are known, or to the end when it is written in place.
	bool deciding_ = false;
	ShownColours colours_;
	std::unique_ptr<PictureSpool> spool_;
	// Counts an APNG's frames as the pictures come when it is written in place.
	FileSink nowhere_;
	std::unique_ptr<ApngWriter> counter_;
	std::uint64_t taken_ = 0; // VGA frames of the pictures taken
	std::atomic<std::uint64_t> done_{0};
	std::string error_;
};

} // namespace record
