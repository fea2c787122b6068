/*
 * Carries a run's outputs from its start to its exit status. start opens the trace and attaches
 * the observers, frame then feeds each frame handed over to the recordings, the due screenshots
 * and the palettogram, and finish writes what can only be written once the run has ended. Failures
 * from these steps go through fail, which prints a line and sets failed_; the run goes on, and
 * finish folds the flag into the status it returns. report_end also calls fail, so it has to come
 * before finish for an unreached screenshot to count.
 */
#include "frontends/session/session.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "frontends/outputs/end_signals.h"
#include "frontends/text/escaped.h"
#include "frontends/outputs/file_output.h"
#include "frontends/session/host_help.h"
#include "frontends/session/numbered_screenshot.h"
#include "frontends/picture/png_image.h"
#include "frontends/text/seconds.h"
#include "frontends/session/trace_writer.h"
#include "machine/exit_status.h"

namespace frontends {

namespace {
// Mode 13h uses one byte a pixel, so the pixel count is also the size in bytes.
constexpr std::size_t FrameBufferBytes = machine::GraphicsWidth * machine::GraphicsHeight;
} // namespace

// Keeps the frame buffer as it stands each time the program leaves mode 13h.
class Session::VramKeeper : public machine::Observer {
public:
	void mode_set(const machine::Machine& machine, std::uint16_t ax, bool done) override
	{
		// Bit 7 of a BIOS mode number only asks for the memory not to be cleared, so it is masked
		// off: ax 0093h gives 13h and keeps nothing, while 0003h is a real change to text mode.
		// The test relies on vga().mode still being the mode that is being left.
		if (done && machine.vga().mode == machine::VideoMode::Graphics && (ax & 0x7F) != 0x13) {
			keep(machine);
		}
	}

	void keep(const machine::Machine& machine)
	{
		// Each call replaces the copy before it, so the last picture kept is the one written.
		std::memcpy(bytes_.data(), machine.vga().graphics(), bytes_.size());
		kept_ = true;
	}

	bool kept() const { return kept_; }
	std::string_view bytes() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

private:
	std::array<std::uint8_t, FrameBufferBytes> bytes_{};
	bool kept_ = false;
};

// settings_ is a reference, so the caller's settings must outlive the session; shots_ is a copy
// because it gets sorted.
Session::Session(const RunSettings& settings, std::FILE* err, Kind kind)
	: settings_(settings), err_(err), kind_(kind),
	  recordings_(settings.record, settings.screenshot_directory,
		  kind == Kind::Live ? Recordings::Mode::Live : Recordings::Mode::Headless, err,
		  [this](const std::string& message, bool failed) {
			  if (failed) {
				  fail(message);
			  } else {
				  say(message);
			  }
		  }),
	  shots_(settings.screenshots)
{
	// frame walks the shots with one index that only moves forward, which needs them in time
	// order. The sort is stable, so shots for the same time are written in the order given.
	std::stable_sort(
		shots_.begin(), shots_.end(), [](const Screenshot& a, const Screenshot& b) { return a.at < b.at; });
	if (!settings.palettogram_path.empty()) {
		palettogram_ = std::make_unique<Palettogram>();
	}
	// The palettogram marks the keys pressed.
	if (!settings.save_keys_path.empty() || palettogram_) {
		key_log_.enable();
	}
}

Session::~Session() = default;

bool Session::start(machine::Machine& machine)
{
	if (!settings_.trace_path.empty()) {
		if (const std::string error = trace_file_.open(settings_.trace_path); !error.empty()) {
			fail(error);
			return false;
		}
		trace_ = std::make_unique<TraceWriter>(trace_file_.stream(), trace_file_.temporary().empty());
		machine.add_observer(trace_.get());
	}
	if (!settings_.dump_vram_path.empty()) {
		vram_ = std::make_unique<VramKeeper>();
		machine.add_observer(vram_.get());
	}
	for (const ScriptedKey& key : settings_.keys) {
		key_log_.type_at(machine, key.key, key.at);
	}
	// A live run goes on without it: the front end shows that the recording failed.
	return recordings_.start_given() || kind_ == Kind::Live;
}

void Session::going_back(machine::Machine& machine)
{
	// Only the first going back ends the trace; trace_ended_ keeps later ones from removing the
	// observer and saying the line again. trace_ itself stays, because finish still has to flush
	// and commit what it gathered.
	if (trace_ && !trace_ended_) {
		trace_ended_ = true;
		machine.remove_observer(trace_.get());
		say("the trace ends at " + format_seconds(last_frame_time_) + " s, where the run first went back");
	}
}

void Session::restart(machine::Machine& machine)
{
	// Only the frame buffer's observer is attached again; the trace stays ended. A picture kept
	// before the run went back remains until the next one replaces it.
	if (vram_) {
		machine.add_observer(vram_.get());
	}
}

machine::Ticks Session::frames_wanted_from(const machine::Machine& machine) const
{
	if (kind_ == Kind::Live || palettogram_) {
		return 0;
	}
	machine::Ticks from = recordings_.frames_wanted_from(machine.now());
	if (next_shot_ < shots_.size()) {
		// The frame displayed at the shot's time begins less than a frame before it.
		const machine::Ticks at = shots_[next_shot_].at;
		// Clamped to 0 for a shot that lies within the first frame's length, where the subtraction
		// would go below the start of the run.
		from = std::min(from, at > machine::TicksPerFrame ? at - machine::TicksPerFrame : 0);
	}
	return from;
}

bool Session::past_time_limit(const machine::Machine& machine) const
{
	return settings_.max_time && machine.now() > *settings_.max_time && !machine.keys_queued();
}

void Session::frame(machine::Machine& machine, const machine::Frame& frame)
{
	recordings_.frame(frame);
	if (kind_ == Kind::Live) {
		shown_.assign(frame);
		has_shown_ = true;
	}
	if (palettogram_) {
		palettogram_->frame(frame);
	}
	last_frame_time_ = frame.time;
	// A shot belongs to the frame showing at its time: one due exactly at next waits for the
	// following frame. Several shots due before next are all written from this frame.
	const machine::Ticks next = machine::frame_start(frame.number + 1);
	while (next_shot_ < shots_.size() && shots_[next_shot_].at < next) {
		const std::string error = write_file(shots_[next_shot_].path, encode_frame_png(frame));
		if (!error.empty()) {
			fail(error);
		}
		// Moves on after a failed write too, so the shot is not tried again with each frame and
		// report_end does not report it a second time.
		++next_shot_;
	}
	if (settings_.max_time && frame.time > *settings_.max_time && !machine.keys_queued()) {
		machine.stop(exit_status::NoMoreKeys,
			"the run passed --max-seconds " + format_seconds_exactly(*settings_.max_time) + " with no keys left to type");
	}
}

void Session::screenshot()
{
	// Nothing happens before the first frame, or in a headless run, which never fills shown_.
	if (has_shown_) {
		std::string saved;
		say(write_screenshot(settings_.screenshot_directory, shown_.frame(), &saved));
		if (!saved.empty()) {
			// say has already counted this notice, so only its text is replaced by the shorter
			// one.
			notice_ = screenshot_notice(saved);
		}
	}
}

void Session::toggle_recording()
{
	// Taken before the toggle, since path() is empty once the recording has stopped.
	const std::string stopping = recordings_.path();
	const std::uint64_t said = messages_said_;
	recordings_.toggle();
	if (recordings_.recording()) {
		notice_ = recording_notice(recordings_.path());
		// Unlike in screenshot, the toggle may have said nothing, so the notice is counted here.
		++notices_;
	} else if (!stopping.empty() && said == messages_said_) {
		// If the toggle said something, such as a failure, the message count has moved and that
		// line stays as the notice instead of being covered by this one.
		notice_ = recording_stopped_notice(stopping);
		++notices_;
	}
}

bool Session::recording() const
{
	return recordings_.recording();
}

bool Session::recording_failed() const
{
	return recordings_.failed();
}

bool Session::stop_if_signalled(machine::Machine& machine)
{
	const int signal = end_signal();
	if (signal == 0) {
		return false;
	}
	stop_by_signal(machine, signal);
	return true;
}

void Session::stop_by_signal(machine::Machine& machine, int signal)
{
	machine.stop(status_of_signal(signal), std::string("ended by ") + signal_name(signal));
}

void Session::stop_gone(machine::Machine& machine, const std::string& what)
{
	machine.stop(exit_status::HungUp, what);
}

void Session::fail(const std::string& message)
{
	say(message);
	failed_ = true;
}

void Session::say(const std::string& message)
{
	last_message_ = message;
	++messages_said_;
	notice_ = message;
	++notices_;
	// The last message and the notice are already set, so a front end can show a line that is
	// being held back from err.
	if (holding_) {
		held_.push_back(message);
		return;
	}
	std::fprintf(err_, "palette-show: %s\n", message.c_str());
}

void Session::release_messages()
{
	// Cleared before the loop: otherwise say would append to held_ while it is being walked. The
	// lines pass through say again, so they raise the message and notice counts a second time.
	holding_ = false;
	for (const std::string& message : held_) {
		say(message);
	}
	held_.clear();
}

void Session::report_end(const machine::RunResult& result)
{
	if (!result.message.empty()) {
		std::string message = result.message;
		// The hint is only for a run given no keys at all; one whose keys ran out gets the plain
		// message.
		if (result.reason == machine::EndReason::NoMoreKeys && settings_.keys.empty()) {
			message += "; --keys gives it keys to read, e.g. --keys \"Enter@1 Space@3 Space@5 x@8\"";
		}
		say(message);
	}
	// The shots from next_shot_ on are those no frame reached. Each counts as a failure of its
	// own.
	for (; next_shot_ < shots_.size(); ++next_shot_) {
		fail("no frame for " + escaped(shots_[next_shot_].path) + " at " + format_seconds(shots_[next_shot_].at)
			+ " s: the run ended at " + format_seconds(result.time) + " s");
	}
}

void Session::write_recordings(machine::Ticks end, bool on_this_thread)
{
	// Only files are left to write: a signal now ends that at once, temporaries removed.
	end_at_once_on_signal();
	recordings_.finish(end, on_this_thread);
}

int Session::finish(machine::Machine& machine, const machine::RunResult& result)
{
	// Comes first, and waits for background writes, so that a lost recording has set failed_
	// before the status is worked out at the end.
	write_recordings(result.time);
	if (trace_file_.is_open()) {
		// Lines still in the trace's buffer must reach the stream before the file is committed,
		// and a write error is noted on the file first. An open trace file implies trace_ exists,
		// as start makes it right after opening.
		trace_->flush();
		if (const int error = trace_->write_error(); error != 0) {
			trace_file_.note_error(error);
		}
		if (const std::string error = trace_file_.commit(); !error.empty()) {
			fail(error);
		}
	}
	if (vram_) {
		// A program that ends in mode 13h never triggers the observer for that last picture, so it
		// is taken here, replacing one kept earlier.
		if (machine.vga().mode == machine::VideoMode::Graphics) {
			vram_->keep(machine);
		}
		if (!vram_->kept()) {
			fail("nothing written to " + escaped(settings_.dump_vram_path) + ": the program never left mode 13h");
		} else if (const std::string error = write_file(settings_.dump_vram_path, vram_->bytes());
				   !error.empty()) {
			fail(error);
		}
	}
	if (palettogram_) {
		write_palettogram();
	}
	if (!settings_.save_keys_path.empty()) {
		if (const std::string error = key_log_.save(settings_.save_keys_path); !error.empty()) {
			fail(error);
		}
	}
	return exit_status_of(result, failed_);
}

void Session::write_palettogram()
{
	const std::string& path = settings_.palettogram_path;
	if (palettogram_->empty()) {
		fail("nothing written to " + escaped(path) + ": the run ended before its first frame");
		return;
	}
	std::vector<machine::Ticks> keys;
	for (const ScriptedKey& key : key_log_.keys()) {
		keys.push_back(key.at);
	}
	if (const std::string error = write_file(path, palettogram_->encode(keys)); !error.empty()) {
		fail(error);
	}
}

void Session::abandon()
{
	// Temporary or partial results are given up here; the frame buffer, palettogram and saved keys
	// need no step, since only finish writes them.
	recordings_.drop();
	trace_file_.discard();
}

std::vector<NamedOutput> outputs_of(const RunSettings& settings)
{
	std::vector<NamedOutput> named;
	if (!settings.trace_path.empty()) {
		named.push_back({"--trace " + settings.trace_path, settings.trace_path});
	}
	// Goes through the settings' own list, so the shots are named in the order given and not in
	// the session's sorted order.
	for (const Screenshot& shot : settings.screenshots) {
		named.push_back({"--screenshot " + format_seconds_exactly(shot.at) + ":" + shot.path, shot.path});
	}
	if (!settings.dump_vram_path.empty()) {
		named.push_back({"--dump-vram " + settings.dump_vram_path, settings.dump_vram_path});
	}
	if (!settings.record.path.empty()) {
		named.push_back({"--record " + settings.record.path, settings.record.path});
	}
	if (!settings.save_keys_path.empty()) {
		named.push_back({"--save-keys " + settings.save_keys_path, settings.save_keys_path});
	}
	if (!settings.palettogram_path.empty()) {
		named.push_back({"--palettogram " + settings.palettogram_path, settings.palettogram_path});
	}
	return named;
}

int exit_status_of(const machine::RunResult& result, bool host_failed)
{
	// A host failure shows only if the program returned by itself. A run ended by a signal keeps
	// the signal's status even if a screenshot also failed.
	if (host_failed && result.reason == machine::EndReason::Returned) {
		return exit_status::HostFailure;
	}
	return result.status;
}

} // namespace frontends
