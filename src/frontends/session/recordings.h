#pragma once
// The recordings of a run: the one --record asks for, and in a live front end those the
// recording key starts and stops. A headless run encodes its recording as the frames come
// and writes it at the end, with a progress line; a live one encodes on a thread of its own,
// so the frames stay cheap, and writes each recording in the background when it stops while
// the show goes on. The key's recordings go to numbered names beside --record's, or without
// it to palette-show-NNNN.gif in the folder screenshots go to; none replaces a file.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "frontends/record/progress.h"
#include "frontends/record/recorder.h"
#include "machine/vga/frame.h"

namespace frontends {

class Recordings {
public:
	enum class Mode {
		Headless, // --record's recording only, encoded as the frames come, with a progress line
		Live,     // encoded in the background; the recording key starts and stops more
	};
	// A line for the user; failed: a recording was lost, which makes the run's status 1.
	using Report = std::function<void(const std::string& message, bool failed)>;

	Recordings(const record::Settings& given, std::string folder, Mode mode, std::FILE* err, Report report);
	~Recordings();
	Recordings(const Recordings&) = delete;
	Recordings& operator=(const Recordings&) = delete;

	// Starts --record's recording, if it asks for one. False when its file cannot be made
	// (said already).
	bool start_given();

	// The recording key: starts a recording, or stops the one going on.
	void toggle();

	// Every frame shown: to the recording going on. A live recording past --record-to stops,
	// and recordings written meanwhile are reported. A recording holds frames in their order:
	// when the run goes to another frame than the next (back, or on past frames not shown),
	// the recording going on stops where it was, and says so. The frame on screen handed over
	// again (the run goes on from it) is no other frame.
	void frame(const machine::Frame& frame);

	// The time from which on the recordings want every frame: a headless recording from the
	// frame on screen as its stretch begins until it is complete, a live run's always (0).
	machine::Ticks frames_wanted_from(machine::Ticks now) const;

	bool recording() const { return recording_.has_value(); }
	// The file the recording going on goes to, or empty.
	std::string path() const { return recording_ ? recording_->settings().path : std::string(); }
	// The last recording failed, until the next one starts.
	bool failed() const { return failed_; }

	// The run is over at end: the recording going on is written, and every recording still
	// being written is waited for. on_this_thread: no thread may be started any more (the
	// process ends as soon as this returns).
	void finish(machine::Ticks end, bool on_this_thread = false);

	// The run was cut short: what was recorded is dropped.
	void drop();

private:
	struct Written {
		bool ok = false;
		std::string message;
	};

	void start();
	void stop();
	bool drop_unreached();
	void finish_headless(machine::Ticks end);
	void report(const Written& written);
	void reap();

	record::Settings given_;
	std::string folder_;
	Mode mode_;
	std::FILE* err_;
	Report report_;
	std::optional<record::Recorder> recording_;
	std::optional<record::Progress> progress_;
	std::vector<std::future<Written>> writing_;
	int numbers_ = 0; // the last number a recording took
	bool failed_ = false;
	// The last frame handed over, to tell when the run goes to another.
	bool seen_ = false;
	std::uint64_t last_number_ = 0;
	machine::Ticks last_time_ = 0;
};

// The n-th name of a run's recordings: path itself first, then "-2", "-3" ... before its
// extension.
std::string numbered(const std::string& path, int n);

} // namespace frontends
