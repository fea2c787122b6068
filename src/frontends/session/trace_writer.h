#pragma once
// The machine's events as JSON Lines: one object per event, each with "t" (emulated seconds
// since power-on, to the microsecond), "tick" (the exact emulated time in ticks since
// power-on) and "event". The lines are kept in memory and written
// out in large pieces: when 256 KiB have gathered, at the program's exit (always the last
// event) and on flush.

#include <cstdio>

#include "frontends/session/trace_format.h"
#include "machine/observer.h"

namespace frontends {

class TraceWriter : public machine::Observer {
public:
	// Takes a stream nothing has been written to yet, and turns its buffering off: the lines
	// go to it in large pieces already, which its buffer would only copy once more.
	// may_block as for TraceFormat::write_to.
	explicit TraceWriter(std::FILE* out, bool may_block = false);

	void mode_set(const machine::Machine& machine, std::uint16_t ax, bool done) override;
	void dac_write(machine::Ticks t, const machine::DacTransfer& transfer) override;
	void dac_read(machine::Ticks t, const machine::DacTransfer& transfer) override;
	void pixel_mask(machine::Ticks t, std::uint8_t mask) override;
	void console(machine::Ticks t, std::string_view text) override;
	void key_read(machine::Ticks t, std::uint8_t code) override;
	void key_test(machine::Ticks t, bool waiting) override;
	void key_dropped(machine::Ticks t, std::uint16_t word) override;
	void frame(machine::Ticks t, std::uint64_t number) override;
	void exit(machine::Ticks t, int status) override;

	// Hands every line kept so far to the file.
	void flush();
	// The errno of the first write to the file that failed, or 0.
	int write_error() const { return format_.write_error(); }

private:
	TraceFormat format_;
};

} // namespace frontends
