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

namespace machine {

class Machine;

class Dos {
public:
	std::uint8_t read_key(Machine& machine);
	bool key_waiting(Machine& machine);

private:
	void check_break(Machine& machine);
	// The scan code of an extended key whose 00h has been read.
	std::optional<std::uint8_t> pending_scan_;
};

} // namespace machine
