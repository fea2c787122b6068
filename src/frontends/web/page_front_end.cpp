#include "frontends/web/page_front_end.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "frontends/text/escaped.h"
#include "frontends/live/checkpoints.h"
#include "frontends/live/flash_limit.h"
#include "frontends/live/host_controls.h"
#include "frontends/picture/frame_picture.h"
#include "frontends/picture/last_picture.h"
#include "frontends/live/pacer.h"
#include "frontends/session/palettogram.h"
#include "frontends/live/phases.h"
#include "frontends/live/seek.h"
#include "frontends/live/time_steps.h"
#include "frontends/picture/png_image.h"
#include "frontends/text/seconds.h"
#include "frontends/text/screen_text.h"
#include "frontends/web/keymap.h"

namespace web {

namespace {

// The pacer's clock and sleep are the page's.
class PageTime : public frontends::TimeSource {
public:
	explicit PageTime(Page& page) : page_(page) {}
	Nanoseconds now() override { return page_.now_ns(); }
	void sleep_until(Nanoseconds t) override { page_.sleep_until(t); }

private:
	Page& page_;
};

// Text and graphics pictures share the same buffers, so these are sized for the text screen, and
// the assertion breaks the build if a graphics picture could outgrow them.
constexpr int MaxPixels = machine::TextColumns * machine::CellWidth * machine::TextRows * machine::CellHeight;
static_assert(MaxPixels >= machine::VisibleDots * machine::VisibleLines);

// Whether the program asked for a key since the last frame: a key test, or a key read.
class KeyWait : public machine::Observer {
public:
	void key_test(machine::Ticks, bool) override { asked = true; }
	void key_read(machine::Ticks, std::uint8_t) override { asked = true; }
	// Set here and by PageFrontEnd::key_can_come, cleared by PageFrontEnd::frame.
	bool asked = false;
};

class PageFrontEnd : public machine::FrontEnd {
public:
	PageFrontEnd(const Options& options, Page& page, ShownFrame& shown)
		: options_(options), page_(page), shown_(shown), time_(page), pacer_(time_), advance_to_(options.go_to)
	{
		// frame walks the pause times with a single index, which works only in ascending order.
		// The options are const, so a copy is sorted.
		std::sort(pauses_.begin(), pauses_.end());
	}

	// Must be called before the machine runs, or phases, DAC writes and key tests go unnoticed.
	void watch(machine::Machine& machine)
	{
		machine.add_observer(&phases_);
		machine.add_observer(&writes_);
		machine.add_observer(&key_wait_);
	}

	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		// Kept before the keys of this callback are typed: a run taken up from here types
		// them again (the keys typed live, again_from below).
		keep_checkpoint(machine, frame.number);
		report_phases();
		const bool waiting = key_wait_.asked;
		key_wait_.asked = false;
		// Frames on the way to a frame asked for are passed over as fast as they come; the
		// frame asked for is arrived at (one asked for in this callback is still to come).
		const bool passing = advance_to_ && frame.number < *advance_to_;
		const bool arriving = advance_to_ && !passing;
		const std::uint64_t arrival = advance_to_.value_or(0);
		if (!passing) {
			const int resyncs = pacer_.resyncs();
			const bool on_time = pacer_.wait_until(frame.time);
			keep_up(frame.time, on_time && pacer_.resyncs() == resyncs);
		}
		take_input(machine);
		if (leave(machine) || take_up(machine)) {
			return;
		}
		const machine::Ticks next = machine::frame_start(frame.number + 1);
		bool pause_point = false;
		while (next_pause_ < pauses_.size() && pauses_[next_pause_] < next) {
			pause_point = !passing;
			++next_pause_;
		}
		if (passing) {
			return;
		}
		if (arriving && advance_to_ == arrival) {
			advance_to_.reset();
			pause_point = !resume_on_arrival_;
			resume_on_arrival_ = false;
		}
		keep(frame, waiting, pause_point || pause_requested_);
		if (pause_point || pause_requested_) {
			pause(machine);
			take_up(machine);
		}
	}

	void console(machine::Machine&, std::string_view bytes) override { page_.console(bytes); }

	void key_typed_by_script(const frontends::ScriptedKey& key)
	{
		page_.key_typed(key.key, key.at, frontends::frame_on_screen_at(key.at), true);
	}

	// The run has ended: its phases stay with the frame on the page.
	void keep_phases() { shown_.phases = phases_; }

	// Whether frame target is reached from a checkpoint of this run: one at least a frame
	// before it (the frame a checkpoint was taken at is gone with its hand-over).
	bool can_go_back_to(std::uint64_t target) const
	{
		return target > 0 && checkpoints_.at_or_before(target - 1) != nullptr;
	}

	// Once the run has ended: puts it back as it was at the newest checkpoint before frame
	// target, to run on to it (Machine::run_on) and pause there.
	void go_back_after_end(machine::Machine& machine, std::uint64_t target)
	{
		if (controls_.paused()) {
			controls_.apply(frontends::HostCommand::Resume);
		}
		going_ = Going{target, false};
		take_up(machine, true);
	}

	// The question itself counts as asking for a key, even if no key_read follows before the next
	// frame. Only a blocking read in a scripted run gets false; a program that merely polls can go
	// on without a key.
	bool key_can_come(machine::Machine&, bool blocking) override
	{
		key_wait_.asked = true;
		return !options_.scripted || !blocking;
	}

private:
	void report_phases()
	{
		// The log only needs reading from where the last call stopped, so each phase is reported
		// once.
		const std::vector<std::uint64_t>& starts = phases_.starts();
		for (; reported_phases_ < starts.size(); ++reported_phases_) {
			page_.phase_started(starts[reported_phases_]);
		}
	}

	// The result of handle is dropped because no pause is in progress here.
	void take_input(machine::Machine& machine)
	{
		while (const auto input = page_.next_input()) {
			handle(machine, *input);
		}
	}

	// Returns true when the input ends a pause.
	bool handle(machine::Machine& machine, const PageInput& input)
	{
		switch (input.kind) {
		case PageInput::Kind::Resume:
			return go_on();
		case PageInput::Kind::Screenshot:
			screenshot();
			return false;
		case PageInput::Kind::Step:
			pause_requested_ = true;
			return true;
		case PageInput::Kind::Advance:
			return go_to(input.frame);
		case PageInput::Kind::Speed:
			chosen_quarters_ = static_cast<int>(std::clamp<std::uint64_t>(input.frame, SlowestQuarters, FastestQuarters));
			set_rate();
			return false;
		case PageInput::Kind::TimeKey: {
			const MappedKey mapped = map_key(input.code, input.key, input.modifiers);
			const frontends::HostCommand does =
				frontends::paused_key(mapped.press ? mapped.press->word : 0, (input.modifiers & ModShift) != 0);
			return does != frontends::HostCommand::Resume && step(does);
		}
		case PageInput::Kind::Key:
			break;
		}
		const MappedKey mapped = map_key(input.code, input.key, input.modifiers);
		switch (mapped.host) {
		case HostKey::Pause:
			// Pause again ends a pause.
			if (controls_.paused()) {
				return go_on();
			}
			pause_requested_ = true;
			return false;
		case HostKey::FastForward:
			controls_.apply(frontends::HostCommand::FastForward);
			set_rate();
			page_.speed(controls_.speed());
			return false;
		case HostKey::Screenshot:
			screenshot();
			return false;
		case HostKey::None:
			break;
		}
		if (controls_.paused()) {
			// The time controls' keys step, any other key ends the pause and goes no further,
			// as in every front end. A modifier alone does neither.
			if (mapped.modifier) {
				return false;
			}
			const frontends::HostCommand does =
				frontends::paused_key(mapped.press ? mapped.press->word : 0, (input.modifiers & ModShift) != 0);
			if (does == frontends::HostCommand::Resume) {
				return go_on();
			}
			return step(does);
		}
		if (mapped.press && !options_.scripted) {
			const machine::Ticks at = machine.now();
			machine.type_key(*mapped.press, at);
			typed_.push_back({*mapped.press, at});
			// The checkpoints from this frame on hold a run without it.
			checkpoints_.drop_from(at);
			page_.key_typed(*mapped.press, at, frontends::frame_on_screen_at(at), false);
		}
		return false;
	}

	// A frame that came late, or after time given up, shows the page the PC behind real
	// time; a second of frames on time shows it keeping up again, so that the sign does not
	// flicker on a host just fast enough.
	void keep_up(machine::Ticks time, bool on_time)
	{
		if (!on_time) {
			behind_until_ = time + machine::TicksPerSecond;
		}
		const bool behind = time < behind_until_;
		if (behind != behind_) {
			behind_ = behind;
			page_.behind(behind);
		}
	}

	// Fast forward while it is on, else the speed chosen on the page.
	int quarters() const { return controls_.speed() > 1 ? controls_.speed() * 4 : chosen_quarters_; }

	void set_rate()
	{
		if (quarters() != pacer_.quarters()) {
			pacer_.set_quarters(quarters());
			page_.rate(quarters());
		}
	}

	// The page runs the program again from power-on (a step back, or going on without the
	// later keys): this run ends here, and nothing of it is the page's any more.
	bool leave(machine::Machine& machine)
	{
		if (left_) {
			machine.stop(0, "");
		}
		return left_;
	}

	// The frame on the page.
	std::uint64_t shown_number() const { return shown_.frame ? shown_.frame->frame().number : 0; }

	// A step of the time controls from the frame on the page, while paused: on in this run, or
	// back by the page's run from power-on. True when the pause ends for it.
	bool step(frontends::HostCommand step)
	{
		return go_to(frontends::step_target(shown_number(), step, phases_));
	}

	// To frame target: true when this run goes on to it (and pauses there).
	bool go_to(std::uint64_t target)
	{
		const std::uint64_t shown = shown_number();
		if (!shown_.frame || target == shown) {
			return false;
		}
		if (target < shown) {
			if (can_go_back_to(target)) {
				going_ = Going{target, false};
			} else {
				page_.go_back(target);
				left_ = true;
			}
			return false;
		}
		if (target == shown + 1) {
			pause_requested_ = true;
		} else {
			advance_to_ = target;
		}
		return true;
	}

	// The pause ends. On a frame that keys of the keyboard came after, the run goes on from
	// it without them: the page runs it again with the keys kept. True when this run goes on.
	bool go_on()
	{
		std::vector<frontends::ScriptedKey> keys = replay_;
		keys.insert(keys.end(), typed_.begin(), typed_.end());
		const std::vector<frontends::ScriptedKey> kept = frontends::keys_before_frame(keys, shown_number());
		if (shown_.frame && kept.size() < keys.size()) {
			if (can_go_back_to(shown_number())) {
				// The run is taken up again without the later keys, from a checkpoint before
				// this frame (those after it hold the keys dropped), and goes on from here.
				page_.keys_kept(shown_number(), kept);
				checkpoints_.drop_from(machine::frame_start(shown_number()));
				replay_ = kept;
				typed_.clear();
				going_ = Going{shown_number(), true};
				return true;
			}
			page_.go_on(shown_number(), kept);
			left_ = true;
			return false;
		}
		if (shown_.frame) {
			page_.went_on(shown_number());
		}
		return true;
	}

	void keep_checkpoint(machine::Machine& machine, std::uint64_t number)
	{
		if (!machine::Machine::can_checkpoint() || !checkpoints_.due(number)) {
			return;
		}
		const frontends::Checkpoints::Kept* previous = checkpoints_.at_or_before(number);
		frontends::Checkpoints::Kept kept{machine.checkpoint(previous != nullptr ? &previous->run : nullptr), {}};
		// The phases seen up to here, for a run taken up from here to see them again.
		kept.put_back.push_back([this, phases = phases_] { phases_ = phases; });
		checkpoints_.keep(std::move(kept));
	}

	// Where the run was sent in this callback, if anywhere: the run is put back as it was at
	// the newest checkpoint before the frame and passes the frames over up to it, with the
	// keys of the keyboard typed after the checkpoint typed again at their times. True when it
	// was: the frame of this callback is gone, and the callback returns at once.
	bool take_up(machine::Machine& machine, bool ended = false)
	{
		if (!going_) {
			return false;
		}
		const Going going = *going_;
		going_.reset();
		const frontends::Checkpoints::Kept& kept = *checkpoints_.at_or_before(going.target - 1);
		if (ended) {
			machine.restore_ended(kept.run);
		} else {
			machine.restore(kept.run);
		}
		for (const frontends::Checkpoints::PutBack& put_back : kept.put_back) {
			put_back();
		}
		// The keys still to come are those of the run as it is now (going on from a past
		// frame dropped some since the checkpoint was kept): the script's, then the
		// keyboard's, in the order a run from power-on queues them. Those at or before the
		// checkpoint reached the machine before it was kept (a key typed live drops the
		// checkpoints from its frame on).
		machine.drop_queued_keys();
		const machine::Ticks from = machine.now();
		for (const std::vector<frontends::ScriptedKey>* keys : {&options_.keys, &std::as_const(replay_), &std::as_const(typed_)}) {
			for (const frontends::ScriptedKey& key : *keys) {
				if (key.at > from) {
					machine.type_key(key.key, key.at);
				}
			}
		}
		reported_phases_ = std::min(reported_phases_, phases_.starts().size());
		key_wait_.asked = false;
		next_pause_ = static_cast<std::size_t>(std::lower_bound(pauses_.begin(), pauses_.end(),
			machine::frame_start(kept.run.frame() + 1)) - pauses_.begin());
		advance_to_ = going.target;
		resume_on_arrival_ = going.resume;
		pause_requested_ = false;
		pacer_.restart();
		behind_until_ = 0;
		return true;
	}

	void screenshot()
	{
		// Nothing to save until a first frame was shown. While frames are passed over this is
		// still the last one shown.
		if (shown_.frame) {
			page_.screenshot(screenshot_png(shown_), shown_.frame->frame().time);
		}
	}

	void pause(machine::Machine& machine)
	{
		pause_requested_ = false;
		controls_.apply(frontends::HostCommand::Pause);
		page_.paused(true);
		bool resumed = false;
		while (!resumed && !left_ && !going_) {
			page_.wait_for_input();
			while (!resumed && !left_ && !going_) {
				const auto input = page_.next_input();
				if (!input) {
					break;
				}
				resumed = handle(machine, *input);
			}
		}
		if (leave(machine)) {
			return;
		}
		// Going back pauses again where it arrives (the page is told of that pause only);
		// going on from a past frame does not, and takes no more input here, in a run that is
		// about to be put back.
		controls_.apply(frontends::HostCommand::Resume);
		if (going_ && !going_->resume) {
			return;
		}
		page_.paused(false);
		if (going_) {
			return;
		}
		// Keys that came with the resume go to the PC; the time paused is not made up.
		take_input(machine);
		pacer_.restart();
		// The time paused was not lost: the run keeps up from here.
		behind_until_ = 0;
	}

	// Hands the page the frame's picture, drawn again only when something on it changed. In
	// fast forward (or any speed above real time) a picture that would flash too often is not presented: the page is handed
	// the frame as ever, its number and time, but with the picture it shows already, so the
	// run, its keys and its frames go on exactly as at any speed. A frame the run pauses on
	// is always presented.
	void keep(const machine::Frame& frame, bool waiting, bool pausing)
	{
		shown_.frame.emplace(frame);
		shown_.written = writes_.written();
		// A frame that shows the same picture as the last one presented is not drawn again.
		bool same_screen = last_.same(frame);
		if (!same_screen) {
			const bool limited = quarters() > 4 && !pausing;
			const double seconds = static_cast<double>(page_.now_ns()) / 1e9;
			same_screen = !flash_limit_.admit(frame, seconds, limited) && presented_;
		}
		if (!same_screen) {
			presented_ = true;
			graphics_ = frame.mode == machine::VideoMode::Graphics;
			text_ = frontends::screen_text(frame);
			last_.keep(frame);
			frontends::picture_of(frame, picture_);
			const auto count = static_cast<std::size_t>(picture_.width * picture_.height);
			for (std::size_t i = 0; i < count; ++i) {
				const machine::Rgb c = picture_.indexed ? picture_.colours[picture_.indices[i]]
														: machine::unpack(picture_.pixels[i]);
				std::uint8_t* out = rgba_.data() + i * 4;
				out[0] = c.red;
				out[1] = c.green;
				out[2] = c.blue;
				out[3] = 0xFF;
			}
		}
		const int width = picture_.width;
		const int height = picture_.height;
		page_.show(
			Picture{rgba_.data(), width, height, frame.number, frame.time, !same_screen, graphics_, waiting, text_});
	}

	const Options& options_;
	Page& page_;
	ShownFrame& shown_;
	PageTime time_;
	frontends::Pacer pacer_;
	std::vector<machine::Ticks> pauses_ = options_.pauses;
	std::size_t next_pause_ = 0;
	bool pause_requested_ = false;
	frontends::HostControls controls_;
	int chosen_quarters_ = 4;
	machine::Ticks behind_until_ = 0;
	bool behind_ = false;
	std::optional<std::uint64_t> advance_to_;
	// Arriving there, the run goes on instead of pausing.
	bool resume_on_arrival_ = false;
	// Keys of the keyboard from a run before this one (typed again at their times), and those
	// typed in this run.
	std::vector<frontends::ScriptedKey> replay_ = options_.replay;
	std::vector<frontends::ScriptedKey> typed_;
	bool left_ = false;

	// This run kept every few seconds, and where it goes from one when this callback returns.
	frontends::Checkpoints checkpoints_;
	struct Going {
		std::uint64_t target;
		bool resume; // going on from it, the later keys dropped; else pausing there
	};
	std::optional<Going> going_;

	frontends::PhaseLog phases_;
	std::size_t reported_phases_ = 0;
	frontends::WriteWatch writes_;
	KeyWait key_wait_;

	frontends::FramePicture picture_;
	std::array<std::uint8_t, MaxPixels * 4> rgba_{};
	frontends::LastPicture last_;
	// Whether a picture was presented yet, whether it is the graphics screen, and its text.
	bool presented_ = false;
	bool graphics_ = false;
	std::string text_;
	frontends::FlashLimit flash_limit_;
};

// Feeds every frame to a palettogram, as fast as they come, until a chosen one.
class PalettogramRun : public machine::FrontEnd {
public:
	PalettogramRun(const Options& options, std::uint64_t until) : options_(options), until_(until) {}

	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		palettogram.frame(frame);
		// The frame is added before this test, so the picture includes frame until_ itself.
		if (frame.number >= until_) {
			machine.stop(0, "");
		}
	}

	// The same answer as PageFrontEnd gives, so a scripted program meets the same end at a
	// blocking read here as on the page.
	bool key_can_come(machine::Machine&, bool blocking) override { return !options_.scripted || !blocking; }

	frontends::Palettogram palettogram;

private:
	const Options& options_;
	std::uint64_t until_;
};

} // namespace

std::variant<Options, std::string> parse_options(bool has_keys, std::string_view keys, std::string_view pauses)
{
	// What a crafted address makes the module parse and hold is bounded as the page bounds the
	// key script: thousands of items, far more than a run needs.
	if (keys.size() > MaxListLength) {
		return "the key script is " + std::to_string(keys.size()) + " characters long: the page takes at most "
			+ std::to_string(MaxListLength);
	}
	if (pauses.size() > MaxListLength) {
		return "the pause list is " + std::to_string(pauses.size()) + " characters long: the page takes at most "
			+ std::to_string(MaxListLength);
	}
	Options options;
	options.scripted = has_keys;
	if (has_keys) {
		auto parsed = frontends::parse_key_script(keys);
		if (const auto* error = std::get_if<frontends::ScriptError>(&parsed)) {
			return "bad key script item '" + frontends::escaped(error->item) + "': " + error->reason;
		}
		options.keys = std::get<std::vector<frontends::ScriptedKey>>(std::move(parsed));
	}
	for (const std::string_view item : frontends::split_items(pauses)) {
		const auto at = frontends::parse_seconds(item);
		if (!at) {
			return "bad pause time '" + frontends::escaped(item) + "': expected seconds, e.g. 4.5";
		}
		options.pauses.push_back(*at);
	}
	return options;
}

// An empty string means success. dac-timing is applied first, so options may already hold it when
// io-us is refused.
std::string apply_machine_options(std::string_view dac_timing, std::string_view io_us, Options& options)
{
	if (dac_timing == "frame") {
		options.machine.dac_timing = machine::DacTiming::Frame;
	} else if (dac_timing == "beam") {
		options.machine.dac_timing = machine::DacTiming::Beam;
	} else if (!dac_timing.empty()) {
		return "dac-timing takes beam or frame, not '" + frontends::escaped(dac_timing) + "'";
	}
	if (!io_us.empty()) {
		const auto io = frontends::parse_io_microseconds(io_us);
		if (!io) {
			return "io-us takes a time from 0.008 to 1000000 microseconds, not '" + frontends::escaped(io_us) + "'";
		}
		options.machine.io_ticks = *io;
	}
	return {};
}

struct PageRun::State {
	State(Options options_, Page& page, machine::ProgramEntry program_, ShownFrame* shown)
		: options(std::move(options_)), program(std::move(program_)), machine(options.machine),
		  // About 2.6 MB of picture buffers: on the heap, not the stack.
		  front_end(std::make_unique<PageFrontEnd>(options, page, shown != nullptr ? *shown : own))
	{
	}
	const Options options;
	const machine::ProgramEntry program;
	ShownFrame own;
	machine::Machine machine;
	std::unique_ptr<PageFrontEnd> front_end;
	bool ended = false;
};

PageRun::PageRun(Options options, Page& page, machine::ProgramEntry program, ShownFrame* shown)
	: state_(std::make_unique<State>(std::move(options), page, std::move(program), shown))
{
}

PageRun::~PageRun() = default;

machine::RunResult PageRun::run()
{
	State& s = *state_;
	s.machine.set_front_end(s.front_end.get());
	s.front_end->watch(s.machine);
	for (const frontends::ScriptedKey& key : s.options.keys) {
		s.machine.type_key(key.key, key.at);
		s.front_end->key_typed_by_script(key);
	}
	for (const frontends::ScriptedKey& key : s.options.replay) {
		s.machine.type_key(key.key, key.at);
	}
	return finished(s.machine.run(s.program));
}

bool PageRun::can_go_back(std::uint64_t target) const
{
	return state_->ended && state_->front_end->can_go_back_to(target);
}

machine::RunResult PageRun::go_back(std::uint64_t target)
{
	State& s = *state_;
	s.ended = false;
	s.front_end->go_back_after_end(s.machine, target);
	return finished(s.machine.run_on());
}

machine::RunResult PageRun::finished(machine::RunResult result)
{
	state_->ended = true;
	state_->front_end->keep_phases();
	return result;
}

machine::RunResult run(const Options& options, Page& page, machine::ProgramEntry program, ShownFrame* shown)
{
	return PageRun(options, page, std::move(program), shown).run();
}

std::uint64_t step_target_after_end(const ShownFrame& shown, frontends::HostCommand step)
{
	const std::uint64_t at = shown.frame ? shown.frame->frame().number : 0;
	return frontends::step_target(at, step, shown.phases);
}

std::string screenshot_png(const ShownFrame& shown)
{
	return shown.frame ? frontends::encode_frame_png(shown.frame->frame()) : std::string();
}

std::string palettogram_png(const Options& options, machine::ProgramEntry program, std::uint64_t until)
{
	machine::Machine machine(options.machine);
	PalettogramRun front_end(options, until);
	machine.set_front_end(&front_end);
	std::vector<frontends::ScriptedKey> keys = options.keys;
	// Both lists are typed and later marked. They are appended, not merged by time, hence the sort
	// of the marks.
	keys.insert(keys.end(), options.replay.begin(), options.replay.end());
	for (const frontends::ScriptedKey& key : keys) {
		machine.type_key(key.key, key.at);
	}
	machine.run(program);
	// The keys that reached the machine before the last frame taken are marked.
	std::vector<machine::Ticks> marks;
	for (const frontends::ScriptedKey& key : keys) {
		// Keeps keys up to the end of frame until: for 100, those before frame 101 starts.
		if (key.at < machine::frame_start(until + 1)) {
			marks.push_back(key.at);
		}
	}
	std::sort(marks.begin(), marks.end());
	return front_end.palettogram.encode(marks);
}

} // namespace web
