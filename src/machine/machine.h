#pragma once
// The emulated PC: clock, VGA, BIOS keyboard buffer and DOS. It runs one program at a time,
// which reaches it through the platform boundary (port I/O, INT 10h, the DOS console and key
// services, the frame buffer at A000h). Single-threaded: the program's calls drive the clock.
// The program runs on a stack of its own (machine/program_stack.h); the front end is called
// back from the caller's stack while the program waits, suspended, in the call that needed it.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/bios/keyboard.h"
#include "machine/checkpoint.h"
#include "machine/clock.h"
#include "machine/dos/dos.h"
#include "machine/front_end.h"
#include "machine/observer.h"
#include "machine/program_stack.h"
#include "machine/vga/journal.h"
#include "machine/run_result.h"
#include "machine/vga/status.h"
#include "machine/vga/vga.h"
#include "machine/vga/video_journal.h"

namespace machine {

struct Config {
	// Emulated time one port access, BIOS call or DOS call takes.
	Ticks io_ticks = DefaultIoTicks;
	DacTiming dac_timing = DacTiming::Beam;
};

// The program's main: what it returns is its exit code.
using ProgramEntry = std::function<int()>;

class Machine final : private DosHost {
public:
	explicit Machine(Config config = {});
	~Machine();
	Machine(const Machine&) = delete;
	Machine& operator=(const Machine&) = delete;

	void set_front_end(FrontEnd* front_end) { front_end_ = front_end; }
	// Observers see every event, in the order they were added.
	void add_observer(Observer* observer) { observers_.push_back(observer); }
	// From a front end's callback, never from an observer's: observer sees nothing more.
	void remove_observer(Observer* observer) { std::erase(observers_, observer); }

	// Runs program on this machine until it returns or the machine ends it. Only one machine
	// runs a program at a time.
	RunResult run(const ProgramEntry& program);

	// Whether this build can keep a run and take it up again: the program's storage is known
	// and it runs on a stack of its own.
	static bool can_checkpoint();
	// From a frame callback: the run as it stands, the frame being handed over (see
	// machine/checkpoint.h). previous, an earlier checkpoint of this run: its video memory is
	// shared when it has not changed since.
	Checkpoint checkpoint(const Checkpoint* previous = nullptr) const;
	// From a frame callback of a run on this machine: puts the run back as it was when c was
	// taken, in this same machine and the same stack. When the callback returns, the run goes
	// on from c's hand-over: the next frame handed over is c.frame() + 1. The frame handed to
	// this callback is gone with the stack it was on: the callback returns without touching
	// it. Observers stay as they are, and a stop asked for stays asked for.
	void restore(const Checkpoint& c);
	// Once run() has returned: puts the run back as it was when c (a checkpoint of it) was
	// taken, as restore() does from a frame callback; run_on() then runs it on from c's
	// hand-over until it ends again. The program entry the run was started with must still be
	// alive where it was: the stack put back is inside a call of it.
	void restore_ended(const Checkpoint& c);
	RunResult run_on();
	// Drops the keys queued and not yet typed.
	void drop_queued_keys();

	// Queues a key press to reach the keyboard at emulated time at (now, if earlier); presses
	// at one time are typed in the order they were queued.
	void type_key(const KeyPress& key, Ticks at);
	bool keys_queued() const { return !queued_.empty(); }

	// From a front end's callback: end the run with status as soon as the callback returns.
	void stop(int status, std::string message);

	Ticks now() const { return now_; }
	std::uint64_t frames_shown() const { return next_frame_; }
	const Config& config() const { return config_; }
	Vga& vga() { return vga_; }
	const Vga& vga() const { return vga_; }
	KeyboardBuffer& keyboard() { return keyboard_; }

	// Lets emulated time pass, with everything that happens in it. Until the next event (a
	// frame or a queued key) time only moves on.
	void advance(Ticks ticks)
	{
		const Ticks target = now_ + ticks;
		if (target < next_event_at_) {
			now_ = target;
			return;
		}
		advance_to(target);
	}

	// The program's side: what the platform boundary forwards to. The accesses a program
	// makes most, the DAC's index and levels and the status register, are decided here;
	// the rest of the ports in port_out_other and port_in_other.
	void port_out(std::uint16_t port, std::uint8_t value)
	{
		if (port == DacDataPort) {
			if (vga_.dac.completes_register()) {
				write_blue(value);
			} else {
				vga_.dac.write_level(value);
			}
		} else if (port == DacWriteIndexPort) {
			vga_.dac.set_write_index(value);
		} else {
			port_out_other(port, value);
		}
		advance(config_.io_ticks);
	}
	std::uint8_t port_in(std::uint16_t port)
	{
		const std::uint8_t value = port == InputStatus1Port ? input_status_1(now_) : port_in_other(port);
		advance(config_.io_ticks);
		return value;
	}
	void bios_video(std::uint16_t ax);
	// Before the program stores value at offset of graphics memory (A000h:offset): a store the
	// beam may meet in the frame it draws. Takes no time, as a store to memory takes none here.
	void video_store(std::uint16_t offset, std::uint8_t value)
	{
		if (journalling() && vga_.mode == VideoMode::Graphics && offset < GraphicsWidth * GraphicsHeight
			&& vga_.graphics()[offset] != value) {
			video_journal_.before_change(vga_, scan_begin());
			video_journal_.graphics_stored(now_, offset, value);
		}
	}
	void dos_write(const char* text, std::size_t length);
	std::uint8_t dos_read_key();
	bool dos_key_waiting();

private:
	// A front end's callback the program waits in.
	enum class Call : std::uint8_t { Frame, Console, KeyCanCome, FramesWanted };
	struct FrontEndCall {
		explicit FrontEndCall(Call c) : call(c) {}
		Call call;
		const Frame* frame = nullptr;
		std::string_view bytes;
		bool blocking = false;
		bool can = false;    // key_can_come's answer
		Ticks wanted_from = 0; // frames_wanted_from's answer
	};

	// On the program's stack: the program waits, suspended, while the caller's stack makes the
	// call. Without a stack of its own the call is made at once.
	void call_front_end(FrontEndCall& call);
	void make_call(FrontEndCall& call);
	static void run_program(void* machine);
	// Runs the program on, making its calls to the front end, until it ends.
	RunResult finish_run();
	void put_back(const Checkpoint& c);

	void advance_to(Ticks target);
	void port_out_other(std::uint16_t port, std::uint8_t value);
	// A blue to the data port: a register complete, journalled and observed.
	void write_blue(std::uint8_t value);
	std::uint8_t port_in_other(std::uint16_t port);
	// After the frames shown or the keys queued change.
	void update_next_event() { next_event_at_ = next_event(); }
	void deliver_keys();
	void show_frame();
	// Beam timing, and the beam is in the part of the frame it hands over at the next sync.
	bool journalling() const { return config_.dac_timing == DacTiming::Beam && now_ >= scan_begin(); }
	// The tick of the first visible dot of the frame handed over next.
	Ticks scan_begin() const { return next_frame_ * TicksPerFrame; }
	void check_stop();
	// Blocks the program until a key is waiting, a queued one arrives, or nothing can come.
	void wait_for_key();
	void pass_unwanted_frames();
	bool key_can_come(bool blocking);
	[[noreturn]] void end(int status, EndReason reason, std::string message);
	void write_console(std::string_view bytes);

	// What DOS uses of the machine.
	KeyboardBuffer& dos_keyboard() override { return keyboard_; }
	void dos_console(std::string_view bytes) override { write_console(bytes); }
	void dos_wait_for_key() override { wait_for_key(); }
	bool dos_key_can_come() override { return !queued_.empty() || key_can_come(false); }
	[[noreturn]] void dos_end(int status, EndReason reason, std::string message) override
	{
		end(status, reason, std::move(message));
	}
	void dos_read_seen(std::uint8_t code) override;
	void dos_test_seen(bool waiting) override;
	Ticks next_event() const;
	template <class Event>
	void notify(const Event& event)
	{
		for (Observer* observer : observers_) {
			event(*observer);
		}
	}

	Config config_;
	Ticks now_ = 0;
	std::uint64_t next_frame_ = 0;
	Ticks next_event_at_ = frame_start(0);
	Vga vga_;
	DacJournal journal_;
	VideoJournal video_journal_;
	TextCells cells_before_{};
	KeyboardBuffer keyboard_;
	Dos dos_;
	std::deque<QueuedKey> queued_;
	FrontEnd* front_end_ = nullptr;
	std::vector<Observer*> observers_;
	bool stop_requested_ = false;
	int stop_status_ = 0;
	std::string stop_message_;
	ProgramStack stack_;
	const ProgramEntry* program_ = nullptr;
	RunResult result_;
	FrontEndCall* call_ = nullptr; // the call being made for the program
};

} // namespace machine
