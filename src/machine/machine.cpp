#include "machine/machine.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "machine/bios/video.h"
#include "machine/exit_status.h"
#include "machine/program_image.h"
#include "machine/boundary.h"
#include "machine/vga/frame.h"

namespace machine {

namespace {

// Unwinds the program when the machine ends it: DOS terminating it, or the front end.
struct Halt {
	RunResult result;
};

bool is_dac_port(std::uint16_t port)
{
	return port >= DacPixelMaskPort && port <= DacDataPort;
}

} // namespace

} // namespace machine

// Calls the program, and catches the machine's unwinding of it: the one place a run catches
// an exception. It has a C name because the web build lets this function alone catch (every
// function allowed to pays for wrappers around its calls) and names it in its link options.
// Never inlined, so that the name stays a function of its own.
extern "C" [[gnu::noinline]] void palette_show_run_program(
	const machine::ProgramEntry& program, machine::RunResult& result)
{
	try {
		// DOS keeps the low byte of the code a program exits with.
		result.status = program() & 0xFF;
		result.reason = machine::EndReason::Returned;
	} catch (const machine::Halt& halt) {
		result = halt.result;
	}
}

namespace machine {

Machine::Machine(Config config) : config_(config)
{
	// The power-on self test leaves the colour text mode set.
	set_mode(vga_, 0x0003);
}

Machine::~Machine() = default;

void Machine::run_program(void* machine)
{
	Machine& self = *static_cast<Machine*>(machine);
	palette_show_run_program(*self.program_, self.result_);
}

RunResult Machine::run(const ProgramEntry& program)
{
	// As DOS loads a program: its data as built, its other storage zeroed.
	program_image::load();
	boundary::attach(*this);
	program_ = &program;
	result_ = RunResult{};
	stack_.start(&Machine::run_program, this);
	return finish_run();
}

void Machine::restore_ended(const Checkpoint& c)
{
	assert(stack_.finished() && program_ != nullptr && "a run is put back after it has ended");
	boundary::attach(*this);
	result_ = RunResult{};
	stop_requested_ = false;
	put_back(c);
}

RunResult Machine::run_on()
{
	// The program waits in the frame callback the checkpoint was taken in, which was made.
	stack_.resume();
	return finish_run();
}

RunResult Machine::finish_run()
{
	// The program waits in a call to the front end each time its stack hands back here.
	while (!stack_.finished()) {
		make_call(*call_);
		stack_.resume();
	}
	RunResult result = std::move(result_);
	if (result.reason == EndReason::Returned) {
		result.time = now_;
	}
	boundary::detach(*this);
	notify([&](Observer& o) { o.exit(now_, result.status); });
	return result;
}

void Machine::call_front_end(FrontEndCall& call)
{
	if (!stack_.on_program()) {
		make_call(call);
		return;
	}
	FrontEndCall* const outer = std::exchange(call_, &call);
	stack_.suspend();
	call_ = outer;
}

void Machine::make_call(FrontEndCall& call)
{
	switch (call.call) {
	case Call::Frame:
		front_end_->frame(*this, *call.frame);
		break;
	case Call::Console:
		front_end_->console(*this, call.bytes);
		break;
	case Call::KeyCanCome:
		call.can = front_end_->key_can_come(*this, call.blocking);
		break;
	case Call::FramesWanted:
		call.wanted_from = front_end_->frames_wanted_from(*this);
		break;
	}
}

bool Machine::can_checkpoint()
{
	return ProgramStack::can_snapshot() && program_image::size() > 0;
}

Checkpoint Machine::checkpoint(const Checkpoint* previous) const
{
	assert(call_ != nullptr && call_->call == Call::Frame && "a checkpoint is taken in a frame callback");
	Checkpoint c;
	c.machine_ = this;
	c.frame_ = next_frame_ - 1;
	c.now_ = now_;
	c.next_frame_ = next_frame_;
	c.dac_ = vga_.dac;
	c.mode_ = vga_.mode;
	c.cursor_ = vga_.cursor;
	if (previous != nullptr && std::memcmp(previous->video_->data(), vga_.graphics(), GraphicsWindowBytes) == 0) {
		c.video_ = previous->video_;
	} else {
		auto video = std::make_shared<VideoMemory>();
		std::memcpy(video->data(), vga_.graphics(), GraphicsWindowBytes);
		c.video_ = std::move(video);
	}
	c.text_ = previous != nullptr && *previous->text_ == vga_.text ? previous->text_
									 : std::make_shared<const TextCells>(vga_.text);
	c.keyboard_ = keyboard_;
	c.dos_ = dos_;
	c.queued_.assign(queued_.begin(), queued_.end());
	c.program_ = program_image::save();
	stack_.save(c.stack_);
	return c;
}

void Machine::restore(const Checkpoint& c)
{
	assert(call_ != nullptr && call_->call == Call::Frame && "a run is put back in a frame callback");
	put_back(c);
}

void Machine::put_back(const Checkpoint& c)
{
	assert(c.machine_ == this && "a checkpoint goes back into the machine it was taken from");
	now_ = c.now_;
	next_frame_ = c.next_frame_;
	vga_.dac = c.dac_;
	vga_.mode = c.mode_;
	vga_.text = *c.text_;
	vga_.cursor = c.cursor_;
	std::memcpy(vga_.graphics(), c.video_->data(), GraphicsWindowBytes);
	keyboard_ = c.keyboard_;
	dos_ = c.dos_;
	queued_.assign(c.queued_.begin(), c.queued_.end());
	update_next_event();
	program_image::restore(c.program_);
	stack_.restore(c.stack_);
}

void Machine::drop_queued_keys()
{
	queued_.clear();
	update_next_event();
}

void Machine::type_key(const KeyPress& key, Ticks at)
{
	at = std::max(at, now_);
	const auto later = std::upper_bound(queued_.begin(), queued_.end(), at,
		[](Ticks t, const QueuedKey& queued) { return t < queued.at; });
	queued_.insert(later, QueuedKey{key, at});
	update_next_event();
	if (at == now_) {
		deliver_keys();
	}
}

void Machine::stop(int status, std::string message)
{
	stop_requested_ = true;
	stop_status_ = status;
	stop_message_ = std::move(message);
}

void Machine::end(int status, EndReason reason, std::string message)
{
	if (!message.empty()) {
		char when[48];
		std::snprintf(when, sizeof when, " (at %.6f s)", to_seconds(now_));
		message += when;
	}
	throw Halt{RunResult{status, reason, now_, std::move(message)}};
}

void Machine::check_stop()
{
	if (stop_requested_) {
		stop_requested_ = false;
		end(stop_status_, EndReason::Stopped, stop_message_);
	}
}

Ticks Machine::next_event() const
{
	const Ticks frame_at = frame_start(next_frame_);
	return queued_.empty() ? frame_at : std::min(frame_at, queued_.front().at);
}

void Machine::advance_to(Ticks target)
{
	for (;;) {
		const Ticks frame_at = frame_start(next_frame_);
		const Ticks key_at = queued_.empty() ? std::numeric_limits<Ticks>::max() : queued_.front().at;
		const Ticks next = std::min(frame_at, key_at);
		if (next > target) {
			break;
		}
		now_ = std::max(now_, next);
		if (key_at <= frame_at) {
			deliver_keys();
		} else {
			show_frame();
		}
	}
	now_ = target;
}

void Machine::deliver_keys()
{
	while (!queued_.empty() && queued_.front().at <= now_) {
		const KeyPress key = queued_.front().key;
		queued_.pop_front();
		update_next_event();
		if (!keyboard_.type(key)) {
			notify([&](Observer& o) { o.key_dropped(now_, key.word); });
		}
	}
}

void Machine::show_frame()
{
	Frame frame = config_.dac_timing == DacTiming::Beam ? compose_frame(vga_, journal_, video_journal_, next_frame_, now_)
							: compose_frame(vga_, next_frame_, now_);
	frame.timing = config_.dac_timing;
	++next_frame_;
	update_next_event();
	notify([&](Observer& o) { o.frame(now_, frame.number); });
	if (front_end_ != nullptr) {
		FrontEndCall call(Call::Frame);
		call.frame = &frame;
		call_front_end(call);
	}
	journal_.end_frame();
	video_journal_.end_frame();
	check_stop();
}

bool Machine::key_can_come(bool blocking)
{
	bool can = false;
	if (front_end_ != nullptr) {
		FrontEndCall call(Call::KeyCanCome);
		call.blocking = blocking;
		call_front_end(call);
		can = call.can;
	}
	check_stop();
	return can;
}

void Machine::wait_for_key()
{
	if (queued_.empty() && !key_can_come(true)) {
		end(exit_status::NoMoreKeys, EndReason::NoMoreKeys,
			"the program waits for a key and no more keys will come");
	}
	pass_unwanted_frames();
	// Nothing happens until the next key arrives or the next frame is shown.
	advance_to(next_event());
}

void Machine::pass_unwanted_frames()
{
	// Only when nobody watches every event, a key is on its way, and neither the DAC nor
	// video memory changed since the last frame: the frames until the key are then all alike.
	if (!observers_.empty() || front_end_ == nullptr || queued_.empty() || journal_.started()
		|| video_journal_.started()) {
		return;
	}
	FrontEndCall call(Call::FramesWanted);
	call_front_end(call);
	const Ticks until = std::min(call.wanted_from, queued_.front().at);
	if (frame_start(next_frame_) >= until) {
		return;
	}
	// The first frame that begins at or after until is shown as it would have been.
	next_frame_ = until <= FirstFrameAt ? 0 : (until - FirstFrameAt + TicksPerFrame - 1) / TicksPerFrame;
	update_next_event();
}

void Machine::write_console(std::string_view bytes)
{
	// Text the beam may meet in the frame it draws: the cells as they were, to find those that
	// changed.
	const bool shows = journalling() && vga_.mode == VideoMode::Text;
	if (shows) {
		video_journal_.before_change(vga_, scan_begin());
		cells_before_ = vga_.text;
	}
	for (const char c : bytes) {
		if (c == '\n') {
			teletype(vga_, '\r');
		}
		teletype(vga_, static_cast<std::uint8_t>(c));
	}
	if (shows) {
		for (std::size_t cell = 0; cell < vga_.text.size(); ++cell) {
			if (vga_.text[cell] != cells_before_[cell]) {
				video_journal_.cell_stored(now_, static_cast<std::uint16_t>(cell), vga_.text[cell]);
			}
		}
	}
	notify([&](Observer& o) { o.console(now_, bytes); });
	if (front_end_ != nullptr) {
		FrontEndCall call(Call::Console);
		call.bytes = bytes;
		call_front_end(call);
	}
}

void Machine::write_blue(std::uint8_t value)
{
	const bool shows = journalling();
	if (shows) {
		journal_.before_write(vga_.dac, scan_begin());
	}
	const DacTransfer completed = vga_.dac.write_blue(value);
	if (shows) {
		journal_.colour_written(now_, completed);
	}
	notify([&](Observer& o) { o.dac_write(now_, completed); });
}

void Machine::port_out_other(std::uint16_t port, std::uint8_t value)
{
	if (is_dac_port(port)) {
		// Only the data and pixel mask ports change what the beam shows (a level other than a
		// blue changes no register).
		const bool shows = (port == DacDataPort || port == DacPixelMaskPort) && journalling();
		if (shows) {
			journal_.before_write(vga_.dac, scan_begin());
		}
		std::optional<DacTransfer> completed;
		vga_.dac.write(port, value, completed);
		if (completed) {
			if (shows) {
				journal_.colour_written(now_, *completed);
			}
			notify([&](Observer& o) { o.dac_write(now_, *completed); });
		} else if (port == DacPixelMaskPort) {
			if (shows) {
				journal_.mask_written(now_, value);
			}
			notify([&](Observer& o) { o.pixel_mask(now_, value); });
		}
	}
}

std::uint8_t Machine::port_in_other(std::uint16_t port)
{
	std::uint8_t value = 0xFF;
	if (is_dac_port(port)) {
		std::optional<DacTransfer> completed;
		value = vga_.dac.read(port, completed);
		if (completed) {
			notify([&](Observer& o) { o.dac_read(now_, *completed); });
		}
	}
	return value;
}

void Machine::bios_video(std::uint16_t ax)
{
	notify([&](Observer& o) { o.mode_set(*this, ax, mode_supported(ax)); });
	if (mode_supported(ax) && journalling()) {
		// The screen goes blank for the rest of the frame the beam is drawing: the registers
		// and memory it showed until now are kept.
		journal_.before_write(vga_.dac, scan_begin());
		video_journal_.before_change(vga_, scan_begin());
		video_journal_.mode_set(now_, vga_.cursor);
	}
	set_mode(vga_, ax);
	advance(config_.io_ticks);
}

void Machine::dos_write(const char* text, std::size_t length)
{
	write_console(std::string_view(text, length));
	advance(config_.io_ticks);
}

void Machine::dos_read_seen(std::uint8_t code)
{
	notify([&](Observer& o) { o.key_read(now_, code); });
}

void Machine::dos_test_seen(bool waiting)
{
	notify([&](Observer& o) { o.key_test(now_, waiting); });
}

std::uint8_t Machine::dos_read_key()
{
	const std::uint8_t code = dos_.read_key(*this);
	advance(config_.io_ticks);
	return code;
}

bool Machine::dos_key_waiting()
{
	const bool waiting = dos_.key_waiting(*this);
	advance(config_.io_ticks);
	return waiting;
}

} // namespace machine

namespace machine {

std::size_t Checkpoint::bytes() const
{
	return sizeof(Checkpoint) + queued_.capacity() * sizeof(QueuedKey) + program_.capacity() + stack_.bytes();
}

} // namespace machine
