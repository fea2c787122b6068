#pragma once
// The machine's events as JSON Lines: one object per event, each with "t" (emulated seconds
// since power-on, to the microsecond) and "event".

#include <cstdio>

#include "machine/observer.h"

namespace headless {

class TraceWriter : public machine::Observer {
public:
	explicit TraceWriter(std::FILE* out) : out_(out) {}

	void mode_set(const machine::Machine& machine, std::uint16_t ax, bool done) override;
	void dac_write(machine::Ticks t, const machine::DacTransfer& transfer) override;
	void dac_read(machine::Ticks t, const machine::DacTransfer& transfer) override;
	void console(machine::Ticks t, std::string_view text) override;
	void key_read(machine::Ticks t, std::uint8_t code) override;
	void key_test(machine::Ticks t, bool waiting) override;
	void key_dropped(machine::Ticks t, std::uint16_t word) override;
	void frame(machine::Ticks t, std::uint64_t number) override;
	void exit(machine::Ticks t, int status) override;

private:
	void begin(machine::Ticks t, const char* event);
	void dac(machine::Ticks t, const char* event, const machine::DacTransfer& transfer);

	std::FILE* out_;
};

} // namespace headless
