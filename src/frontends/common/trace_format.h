#pragma once
// The text of the trace: each machine event as one line of JSON, appended to a buffer in
// memory. A run traces hundreds of thousands of colour-register writes, so the lines are
// put together from fixed pieces and digits written by hand rather than parsed from a format
// string for every event.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/clock.h"
#include "machine/vga/dac.h"

namespace frontends {

class TraceFormat {
public:
	void mode(machine::Ticks t, std::uint16_t ax, bool done);
	void dac_write(machine::Ticks t, const machine::DacTransfer& transfer);
	void dac_read(machine::Ticks t, const machine::DacTransfer& transfer);
	void pixel_mask(machine::Ticks t, std::uint8_t mask);
	void console(machine::Ticks t, std::string_view text);
	void key_read(machine::Ticks t, std::uint8_t code);
	void key_test(machine::Ticks t, bool waiting);
	void key_dropped(machine::Ticks t, std::uint16_t word);
	void frame(machine::Ticks t, std::uint64_t number);
	void exit(machine::Ticks t, int status);

	// The lines so far, and forgetting them once they are written out.
	std::string_view text() const { return {buffer_.data(), used_}; }
	void clear() { used_ = 0; }

private:
	// Room for at least n more bytes; returns where they go.
	char* room(std::size_t n)
	{
		if (buffer_.size() - used_ < n) {
			grow(n);
		}
		return buffer_.data() + used_;
	}
	void grow(std::size_t n);
	void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }

	// A number's digits above its last six, kept from line to line: the times of a trace
	// only grow, and those digits change once in hundreds of lines.
	struct HighDigits {
		std::uint64_t high = UINT64_MAX;
		char text[24] = {};
		std::size_t length = 0;
	};
	static char* put_cached(char* at, std::uint64_t high, HighDigits& digits);
	// The start every line shares, and the line of a colour register.
	template <std::size_t N>
	char* begin(char* at, machine::Ticks t, const char (&event)[N]);
	template <std::size_t N>
	char* dac_line(char* at, machine::Ticks t, const char (&event)[N], const machine::DacTransfer& transfer);

	std::vector<char> buffer_;
	std::size_t used_ = 0;
	HighDigits seconds_;
	HighDigits ticks_;
};

} // namespace frontends
