/*
 * Turns the frames it is handed into one recording file. Frames within the wanted stretch go into
 * a clip; drain takes pictures out of it, makes the encoder when the first one comes, and the
 * encoder writes to the sink. In the background a worker thread, started once the file is open,
 * does the draining; otherwise frame does it before returning. finish closes the clip, has the
 * rest written, then commits the file or discards it. The calls go open, frame as often as needed,
 * then finish.
 */
#include "frontends/record/recorder.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "frontends/text/escaped.h"
#include "frontends/record/encoder.h"
#include "frontends/record/file_sink.h"

namespace record {

namespace {

std::string megabytes(std::uint64_t bytes)
{
	char text[32];
	std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
	return text;
}

} // namespace

struct Recorder::State {
	Settings settings;
	Format format = Format::Gif;
	Encoding encoding = Encoding::Inline;
	Clip clip;
	FileSink sink;
	std::string summary;

	// The encoding side: on the worker thread once it runs, else on the caller's.
	std::unique_ptr<Encoder> encoder;
	bool length_set = false;
	std::string error;
	std::thread worker;
	std::mutex mutex;
	std::condition_variable worker_done;
	bool finished = false; // the worker has written everything
	std::atomic<bool> abandoned{false};
	std::atomic<std::uint64_t> done{0}; // VGA frames written, for progress on another thread

	// Takes and writes the pictures the encoder can take now; with wait, every picture of the
	// clip until it is closed and empty.
	void drain(bool wait, const std::function<void(std::uint64_t)>& progress = {})
	{
		// The encoder needs the size of a first picture, so it is made here, when the clip asks
		// about one. The loop below relies on this having run before a picture is taken.
		const Clip::Ready ready = [this](const StoredPicture& picture, const Clip::State& state) {
			if (!encoder) {
				encoder = std::make_unique<Encoder>(sink, format, settings, picture.width, picture.height,
					picture.timing == machine::DacTiming::Beam && picture.mode == machine::VideoMode::Graphics);
			}
			return encoder->ready(picture, state);
		};
		StoredPicture picture;
		Clip::State state;
		while (clip.take(picture, state, ready, wait) == Clip::Take::Taken) {
			// The length is known only once the clip is closed, and is given once, before the next
			// picture is added. Pictures taken earlier were added without it.
			if (state.closed && !length_set) {
				encoder->set_length(state.frames);
				length_set = true;
			}
			encoder->add(picture);
			// A copy that finish can read from its own thread while the encoder belongs to the
			// worker.
			done = encoder->done();
			if (progress) {
				progress(encoder->done());
			}
		}
	}

	void run_worker()
	{
		drain(true);
		if (!abandoned && encoder) {
			error = encoder->finish();
		}
		// Setting finished under the mutex keeps finish from missing the wake-up between its check
		// and its sleep.
		const std::lock_guard lock(mutex);
		finished = true;
		worker_done.notify_all();
	}

	void stop_worker()
	{
		if (worker.joinable()) {
			// Set before the clip is stopped, so that a worker leaving drain because of the stop
			// already sees it and skips the encoder's finish.
			abandoned = true;
			clip.stop();
			worker.join();
		}
	}
};

Recorder::Recorder(Settings settings, Encoding encoding) : state_(std::make_unique<State>())
{
	state_->settings = std::move(settings);
	state_->encoding = encoding;
	const auto format = format_of(state_->settings.path);
	assert(format);
	state_->format = format.value_or(Format::Gif);
}

Recorder::~Recorder()
{
	if (state_) {
		state_->stop_worker();
	}
}

Recorder::Recorder(Recorder&&) noexcept = default;
Recorder& Recorder::operator=(Recorder&& other) noexcept
{
	if (this != &other) {
		// The old worker uses the old State and must be joined before that is destroyed; a
		// moved-from recorder has none.
		if (state_) {
			state_->stop_worker();
		}
		state_ = std::move(other.state_);
	}
	return *this;
}

const Clip& Recorder::clip() const
{
	return state_->clip;
}

const Settings& Recorder::settings() const
{
	return state_->settings;
}

const std::string& Recorder::summary() const
{
	return state_->summary;
}

bool Recorder::complete(machine::Ticks now) const
{
	return now >= state_->settings.to;
}

std::string Recorder::open()
{
	return start(state_->sink.open(state_->settings.path));
}

std::string Recorder::open_fresh(frontends::FreshNames names, int n)
{
	return start(state_->sink.open_fresh(std::move(names), n));
}

std::string Recorder::start(std::string error)
{
	State& s = *state_;
	if (error.empty() && s.encoding == Encoding::Background && !s.worker.joinable()) {
		s.clip.set_waits(true);
		// The thread refers to the State on the heap, not to the Recorder, so moving the Recorder
		// leaves the reference valid.
		s.worker = std::thread([&s] { s.run_worker(); });
	}
	return error;
}

void Recorder::frame(const machine::Frame& frame)
{
	State& s = *state_;
	// A frame stays on screen for TicksPerFrame. One that starts exactly that long before from is
	// over at from and is left out; one starting a tick later is kept. A frame starting at to is
	// left out.
	if (frame.time + machine::TicksPerFrame > s.settings.from && frame.time < s.settings.to) {
		s.clip.add(frame);
		if (!s.worker.joinable()) {
			s.drain(false);
		}
	}
}

std::string Recorder::finish(const EncodeProgress& progress)
{
	State& s = *state_;
	s.clip.close();
	const std::uint64_t total = s.clip.frames();
	if (s.worker.joinable()) {
		std::unique_lock lock(s.mutex);
		// Wakes every 100 ms to report progress on this thread. The mutex is held during the
		// report, which delays the worker only when it is about to set finished.
		while (!s.worker_done.wait_for(lock, std::chrono::milliseconds(100), [&] { return s.finished; })) {
			if (progress) {
				progress(s.done, total);
			}
		}
		lock.unlock();
		s.worker.join();
	} else {
		const auto report = [&](std::uint64_t done) {
			if (progress) {
				progress(done, total);
			}
		};
		s.drain(false, report);
		if (s.encoder) {
			s.error = s.encoder->finish(report);
		}
	}
	// Must come before the encoder is read below: without a picture none was made.
	if (s.clip.empty()) {
		s.sink.discard();
		return "nothing recorded to " + frontends::escaped(s.settings.path) + ": no frame was shown in the time asked for";
	}
	const std::uint64_t size = s.sink.size();
	const int width = s.encoder->width();
	const int height = s.encoder->height();
	const std::uint64_t inexact = s.encoder->inexact_frames();
	const std::uint64_t in_file = s.encoder->file_frames();
	s.encoder.reset();
	if (!s.error.empty()) {
		s.sink.discard();
		return "cannot write " + frontends::escaped(s.settings.path) + ": " + s.error;
	}
	if (const std::string failed = s.sink.commit(); !failed.empty()) {
		return failed;
	}
	s.settings.path = s.sink.path();
	char seconds[32];
	// 500 s hold FramesPer500Seconds frames: at 35043, a total of 701 gives 350500 / 35043, shown
	// as "10.00".
	std::snprintf(seconds, sizeof seconds, "%.2f",
		static_cast<double>(total) * 500.0 / static_cast<double>(FramesPer500Seconds));
	// The frames the file holds, and the VGA frames they show when those are more.
	s.summary = "recorded " + frontends::escaped(s.settings.path) + ": " + std::to_string(in_file) + (in_file == 1 ? " frame, " : " frames, ") + seconds
		+ " s" + (in_file != total ? " (" + std::to_string(total) + " VGA frames)" : std::string()) + ", "
		+ std::to_string(width) + " x " + std::to_string(height) + ", " + megabytes(size);
	if (inexact > 0 && s.format == Format::Apng) {
		s.summary += "; " + std::to_string(inexact) + " APNG frames showed the colour it keeps for transparent pixels, "
			"never a VGA colour, and have the nearest";
	} else if (inexact > 0) {
		s.summary += "; " + std::to_string(inexact) + " GIF frames showed more than 256 colours and have the nearest of 256";
	}
	return {};
}

} // namespace record
