#pragma once
// What a front end gives the machine and takes from it. The machine calls it from inside the
// running program (at every frame, for console output and when the program wants a key);
// a front end may pace time there, type keys into the machine or ask it to stop.

#include <string_view>

#include "machine/vga/frame.h"

namespace machine {

class Machine;

class FrontEnd {
public:
	virtual ~FrontEnd() = default;

	// A frame has been composed at the start of vertical sync.
	virtual void frame(Machine& machine, const Frame& frame) = 0;

	// Bytes the program wrote to standard output, exactly as it wrote them.
	virtual void console(Machine& /*machine*/, std::string_view /*bytes*/) {}

	// The program wants a key, none is waiting and none is queued: blocking when it waits in
	// a key read, not when it only tests. False ends the run: no key will ever come.
	virtual bool key_can_come(Machine& /*machine*/, bool /*blocking*/) { return true; }

	// The emulated time from which on the front end wants every frame again; 0, the default,
	// while it wants each one. While the program waits for a key that is not due yet and
	// nothing has changed since the last frame, every frame until the key shows that same
	// picture: the machine passes those that begin before this time in one step, unseen.
	virtual Ticks frames_wanted_from(Machine& /*machine*/) { return 0; }
};

} // namespace machine
