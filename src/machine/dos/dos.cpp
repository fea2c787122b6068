/*
 * Turns buffer words into the byte codes a program reads, one a call, and ends the program through
 * the host on a break or when a test finds that no key can come. An extended key takes two reads:
 * pending_scan_ carries its second byte between them, and key_waiting counts that byte as waiting.
 */
#include "machine/dos/dos.h"

#include "machine/exit_status.h"

namespace machine {

namespace {
constexpr std::uint8_t CtrlCCode = 0x03;
} // namespace

void Dos::check_break(DosHost& pc)
{
	KeyboardBuffer& keyboard = pc.dos_keyboard();
	bool seen = false;
	if (keyboard.break_pending()) {
		keyboard.clear_break();
		seen = true;
	} else if (!keyboard.empty() && (keyboard.peek() & 0xFF) == CtrlCCode) {
		keyboard.take();
		seen = true;
	}
	if (seen) {
		pc.dos_console("^C\r\n");
		pc.dos_end(exit_status::Break, EndReason::Break, "the program was ended by Ctrl-C or Ctrl-Break");
	}
}

std::uint8_t Dos::read_key(DosHost& pc)
{
	std::uint8_t code = 0;
	// The second half goes out before any break check, so a break cannot split the pair.
	if (pending_scan_) {
		code = *pending_scan_;
		pending_scan_.reset();
	} else {
		for (;;) {
			// Checked again after every wait, since what arrived may be the break itself.
			check_break(pc);
			if (!pc.dos_keyboard().empty()) {
				break;
			}
			pc.dos_wait_for_key();
		}
		const std::uint16_t word = pc.dos_keyboard().take();
		const auto ascii = static_cast<std::uint8_t>(word & 0xFF);
		const auto scan = static_cast<std::uint8_t>(word >> 8);
		// Extended keys: 00h, or E0h for the grey keys (E0h with scan 0 is a typed character).
		if (ascii == 0x00 || (ascii == 0xE0 && scan != 0)) {
			// Grey Up, 48E0h, gives 00h now and 48h on the next call.
			pending_scan_ = scan;
			code = 0;
		} else {
			code = ascii;
		}
	}
	pc.dos_read_seen(code);
	return code;
}

bool Dos::key_waiting(DosHost& pc)
{
	bool waiting = pending_scan_.has_value();
	if (!waiting) {
		check_break(pc);
		waiting = !pc.dos_keyboard().empty();
	}
	pc.dos_test_seen(waiting);
	if (!waiting && !pc.dos_key_can_come()) {
		pc.dos_end(exit_status::NoMoreKeys, EndReason::NoMoreKeys,
			"the program keeps testing for a key and no more keys will come");
	}
	return waiting;
}

} // namespace machine
