#include "machine/dos/dos.h"

#include "machine/machine.h"

namespace machine {

namespace {
constexpr std::uint8_t CtrlCCode = 0x03;
constexpr int BreakStatus = 130;
} // namespace

void Dos::check_break(Machine& machine)
{
	KeyboardBuffer& keyboard = machine.keyboard_;
	bool seen = false;
	if (keyboard.break_pending()) {
		keyboard.clear_break();
		seen = true;
	} else if (!keyboard.empty() && (keyboard.peek() & 0xFF) == CtrlCCode) {
		keyboard.take();
		seen = true;
	}
	if (seen) {
		machine.write_console("^C\r\n");
		machine.end(BreakStatus, EndReason::Break, "the program was ended by Ctrl-C or Ctrl-Break");
	}
}

std::uint8_t Dos::read_key(Machine& machine)
{
	std::uint8_t code = 0;
	if (pending_scan_) {
		code = *pending_scan_;
		pending_scan_.reset();
	} else {
		for (;;) {
			check_break(machine);
			if (!machine.keyboard_.empty()) {
				break;
			}
			machine.wait_for_key();
		}
		const std::uint16_t word = machine.keyboard_.take();
		const auto ascii = static_cast<std::uint8_t>(word & 0xFF);
		const auto scan = static_cast<std::uint8_t>(word >> 8);
		// Extended keys: 00h, or E0h for the grey keys (E0h with scan 0 is a typed character).
		if (ascii == 0x00 || (ascii == 0xE0 && scan != 0)) {
			pending_scan_ = scan;
			code = 0;
		} else {
			code = ascii;
		}
	}
	machine.notify([&](Observer& o) { o.key_read(machine.now_, code); });
	return code;
}

bool Dos::key_waiting(Machine& machine)
{
	bool waiting = pending_scan_.has_value();
	if (!waiting) {
		check_break(machine);
		waiting = !machine.keyboard_.empty();
	}
	machine.notify([&](Observer& o) { o.key_test(machine.now_, waiting); });
	if (!waiting && machine.queued_.empty() && !machine.key_can_come(false)) {
		machine.end(3, EndReason::NoMoreKeys, "the program keeps testing for a key and no more keys will come");
	}
	return waiting;
}

} // namespace machine
