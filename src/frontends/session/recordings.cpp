#include "frontends/session/recordings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <limits>
#include <utility>

#include "frontends/outputs/file_output.h"
#include "frontends/text/escaped.h"
#include "frontends/text/seconds.h"

namespace frontends {

namespace {

// The last number of numbered recordings.
constexpr int LastNumber = 9999;

// Anything under the name, a link to nothing included.
bool exists(const std::string& path)
{
	struct stat info;
	return ::lstat(path.c_str(), &info) == 0;
}

std::string four_digits(int n)
{
	char text[16];
	std::snprintf(text, sizeof text, "%04d", n);
	return text;
}

} // namespace

std::string numbered(const std::string& path, int n)
{
	if (n == 1) {
		return path;
	}
	const std::size_t slash = path.rfind('/');
	const std::size_t dot = path.rfind('.');
	const std::size_t cut = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path.size() : dot;
	return path.substr(0, cut) + "-" + std::to_string(n) + path.substr(cut);
}

Recordings::Recordings(const record::Settings& given, std::string folder, Mode mode, std::FILE* err, Report report)
	: given_(given), folder_(std::move(folder)), mode_(mode), err_(err), report_(std::move(report))
{
}

// A recording still going on is dropped; those being written are waited for.
Recordings::~Recordings() = default;

bool Recordings::start_given()
{
	if (given_.path.empty()) {
		return true;
	}
	if (mode_ == Mode::Live) {
		start();
		return recording_.has_value();
	}
	recording_.emplace(given_);
	progress_.emplace(err_, ::isatty(::fileno(err_)) != 0);
	if (const std::string error = recording_->open(); !error.empty()) {
		recording_.reset();
		report({false, error});
		return false;
	}
	return true;
}

void Recordings::toggle()
{
	if (mode_ != Mode::Live) {
		return;
	}
	if (recording_) {
		stop();
	} else {
		start();
	}
}

void Recordings::start()
{
	record::Settings settings = given_;
	const bool first = numbers_ == 0;
	// --record's own name is replaced, as any name given is; every other name is the first
	// one free, and the recording never replaces a file that takes it meanwhile.
	const bool given = first && !given_.path.empty();
	const FreshNames names = [path = given_.path, folder = folder_](int n) -> std::string {
		if (n > LastNumber) {
			return {};
		}
		// After a recording into standard output, the key's go to files of their own.
		if (path == StandardOutputName) {
			return folder + "/palette-show-" + four_digits(n) + ".y4m";
		}
		return path.empty() ? folder + "/palette-show-" + four_digits(n) + ".gif" : numbered(path, n);
	};
	++numbers_;
	while (!given && numbers_ < LastNumber && exists(names(numbers_))) {
		++numbers_;
	}
	settings.path = names(numbers_);
	if (settings.path.empty()) {
		report({false, "no recording: no numbered name is left"});
		return;
	}
	// Only --record's own recording keeps to --record-from and --record-to; the key's
	// recordings start and stop with the key.
	if (!first || given_.path.empty()) {
		settings.from = 0;
		settings.to = record::NoEnd;
	}
	recording_.emplace(settings, record::Recorder::Encoding::Background);
	const std::string error = given ? recording_->open() : recording_->open_fresh(names, numbers_);
	if (!error.empty()) {
		recording_.reset();
		report({false, error});
		return;
	}
	failed_ = false;
	report_("recording " + escaped(settings.path), false);
}

// The rest of the recording is written and the file put in place in the background: the
// show goes on meanwhile.
void Recordings::stop()
{
	if (!recording_ || drop_unreached()) {
		return;
	}
	writing_.push_back(std::async(std::launch::async, [recorder = std::move(*recording_)]() mutable {
		const std::string error = recorder.finish();
		return error.empty() ? Written{true, recorder.summary()} : Written{false, error};
	}));
	recording_.reset();
}

void Recordings::reap()
{
	for (auto writing = writing_.begin(); writing != writing_.end();) {
		if (writing->wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
			report(writing->get());
			writing = writing_.erase(writing);
		} else {
			++writing;
		}
	}
}

machine::Ticks Recordings::frames_wanted_from(machine::Ticks now) const
{
	if (mode_ != Mode::Headless) {
		return 0;
	}
	if (!recording_ || recording_->complete(now)) {
		return std::numeric_limits<machine::Ticks>::max();
	}
	return given_.from > machine::TicksPerFrame ? given_.from - machine::TicksPerFrame : 0;
}

void Recordings::frame(const machine::Frame& frame)
{
	if (mode_ == Mode::Headless) {
		if (recording_) {
			recording_->frame(frame);
			if (progress_->due() && !recording_->complete(frame.time)) {
				progress_->update("recording " + escaped(given_.path) + ": " + format_seconds(frame.time)
					+ " s of the run");
			}
		}
		return;
	}
	reap();
	const bool next = !seen_ || frame.number == last_number_ + 1;
	// The run going on from the frame on screen hands that frame over again, the same
	// picture: the recording goes on, and keeps it once.
	const bool again = seen_ && frame.number == last_number_;
	const machine::Ticks before = last_time_;
	seen_ = true;
	last_number_ = frame.number;
	last_time_ = frame.time;
	if (!recording_ || again) {
		return;
	}
	if (!next) {
		report_("the recording " + escaped(recording_->settings().path) + " ends at " + format_seconds(before)
				+ " s, where the run went to another frame",
			false);
		stop();
		return;
	}
	recording_->frame(frame);
	if (recording_->complete(machine::frame_start(frame.number + 1))) {
		stop();
	}
}

void Recordings::finish(machine::Ticks end, bool on_this_thread)
{
	if (mode_ == Mode::Headless) {
		finish_headless(end);
		return;
	}
	if (on_this_thread && recording_ && !drop_unreached()) {
		record::Recorder recorder = std::move(*recording_);
		recording_.reset();
		const std::string error = recorder.finish();
		report(error.empty() ? Written{true, recorder.summary()} : Written{false, error});
	}
	stop();
	for (auto& writing : writing_) {
		report(writing.get());
	}
	writing_.clear();
}

void Recordings::finish_headless(machine::Ticks end)
{
	if (!recording_) {
		return;
	}
	record::Recorder recorder = std::move(*recording_);
	recording_.reset();
	const std::string path = escaped(given_.path);
	if (recorder.clip().empty()) {
		report({false, "nothing recorded to " + path + ": the run ended at " + format_seconds(end)
			+ " s, before --record-from " + format_seconds(given_.from) + " s"});
		return;
	}
	const std::string error = recorder.finish([&](std::uint64_t done, std::uint64_t total) {
		if (progress_->due()) {
			progress_->update("writing " + path + ": " + std::to_string(done * 100 / total) + "%");
		}
	});
	progress_->finish(error.empty() ? "writing " + path + ": 100%" : "");
	report(error.empty() ? Written{true, recorder.summary()} : Written{false, error});
}

// A recording no frame reached, stopped before the next frame came (started and stopped
// while paused, say): nothing of the run is lost, so it is said, its temporary goes and the
// run's status stays. One kept to --record-from and --record-to whose time never came is a
// failure, as it is in a headless run.
bool Recordings::drop_unreached()
{
	if (!recording_ || !recording_->clip().empty() || recording_->settings().from != 0
		|| recording_->settings().to != record::NoEnd) {
		return false;
	}
	const std::string path = escaped(recording_->settings().path);
	recording_.reset();
	report_("nothing recorded to " + path + ": it was stopped before a frame was shown", false);
	return true;
}

void Recordings::drop()
{
	recording_.reset();
}

// A recording's outcome: a failure stands until the next recording starts.
void Recordings::report(const Written& written)
{
	if (!written.ok) {
		failed_ = true;
	}
	report_(written.message, !written.ok);
}

} // namespace frontends
