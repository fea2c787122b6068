#pragma once
// DOS console and keyboard services (INT 21h).
//   40h  write to standard output: on the screen "\n" is CR LF; the bytes themselves also go
//        to the front end's standard output
//   08h  read a key code without echo: waits; an extended key gives 00h, then its scan code
//   0Bh  is a key code waiting: never waits, consumes nothing
// Both key services see Ctrl-C (03h at the head of the buffer) and Ctrl-Break (the BIOS break
// flag) as DOS does: "^C" is printed and the program ends, in whatever mode is current.
// Not emulated: handles other than standard output, INT 23h handlers of the program's own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/bios/keyboard.h"
#include "machine/run_result.h"

namespace machine {

// What DOS needs of the PC under it: the BIOS keyboard buffer, the console, time passing
// while it waits for a key, and a way to end the program.
class DosHost {
public:
	virtual KeyboardBuffer& dos_keyboard() = 0;
	// Bytes written to standard output.
	virtual void dos_console(std::string_view bytes) = 0;
	// Lets time pass until a key may have arrived; ends the program when none can come.
	virtual void dos_wait_for_key() = 0;
	// Whether a key can still arrive for a program that only tests for one.
	virtual bool dos_key_can_come() = 0;
	[[noreturn]] virtual void dos_end(int status, EndReason reason, std::string message) = 0;
	// What the program read or was told, for whoever watches the run.
	virtual void dos_read_seen(std::uint8_t code) = 0;
	virtual void dos_test_seen(bool waiting) = 0;

protected:
	~DosHost() = default;
};

class Dos {
public:
	std::uint8_t read_key(DosHost& pc);
	bool key_waiting(DosHost& pc);

private:
	void check_break(DosHost& pc);
	// The scan code of an extended key whose 00h has been read.
	std::optional<std::uint8_t> pending_scan_;
};

} // namespace machine
