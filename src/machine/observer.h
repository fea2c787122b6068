#pragma once
// Events of the machine as they happen, in emulated time; for traces and for tools that look
// at the machine from outside. Every call is made before the machine goes on.

#include <cstdint>
#include <string_view>

#include "machine/clock.h"
#include "machine/vga/dac.h"

namespace machine {

class Machine;

class Observer {
public:
	virtual ~Observer() = default;

	// A BIOS mode set was asked for, before it takes effect (video memory is still as it
	// was); done is false when the mode or function is not emulated and nothing happens.
	virtual void mode_set(const Machine& /*machine*/, std::uint16_t /*ax*/, bool /*done*/) {}
	virtual void dac_write(Ticks /*t*/, const DacTransfer& /*transfer*/) {}
	virtual void dac_read(Ticks /*t*/, const DacTransfer& /*transfer*/) {}
	virtual void pixel_mask(Ticks /*t*/, std::uint8_t /*mask*/) {}
	virtual void console(Ticks /*t*/, std::string_view /*text*/) {}
	virtual void key_read(Ticks /*t*/, std::uint8_t /*code*/) {}
	virtual void key_test(Ticks /*t*/, bool /*waiting*/) {}
	virtual void key_dropped(Ticks /*t*/, std::uint16_t /*word*/) {}
	virtual void frame(Ticks /*t*/, std::uint64_t /*number*/) {}
	virtual void exit(Ticks /*t*/, int /*status*/) {}
};

} // namespace machine
