#pragma once
// The text of the trace: each machine event as one line of JSON, appended to a buffer in
// memory and, when the format is given a file, written out to it in large pieces. A run
// traces hundreds of thousands of colour-register writes, so the lines are put together from
// fixed pieces and digits written by hand rather than parsed from a format string for every
// event.

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

	TraceFormat();
	// Where the text ends is kept as a pointer into it.
	TraceFormat(const TraceFormat&) = delete;
	TraceFormat& operator=(const TraceFormat&) = delete;

	// The lines kept so far, and forgetting them.
	std::string_view text() const { return {buffer_.data(), static_cast<std::size_t>(end_ - buffer_.data())}; }
	void clear() { end_ = buffer_.data(); }

	// From now on the lines kept are written to out and forgotten once at least bytes of
	// them have gathered, before the next line; a failure to write shows in out's error flag.
	// When out may block (a pipe or a FIFO), an end signal ends the process during the write.
	void write_to(std::FILE* out, std::size_t bytes, bool may_block = false);
	// Writes to that file every line kept so far.
	void flush();
	// The errno of the first write to that file that failed, or 0.
	int write_error() const { return write_error_; }

	// The longest line of any event but console output, with room to spare for the pieces
	// copied whole past its end.
	static constexpr std::size_t LongestFixedLine = 160;

private:
	// Room for a line of any event but console output; returns where it goes.
	char* room()
	{
		if (end_ > last_fixed_line_) [[unlikely]] {
			make_room(LongestFixedLine);
		}
		return end_;
	}
	// Room for at least n more bytes.
	char* room(std::size_t n)
	{
		if (static_cast<std::size_t>(buffer_.data() + buffer_.size() - end_) < n) {
			make_room(n);
		}
		return end_;
	}
	// Writes the lines out when enough have gathered, and makes the buffer larger if it must.
	void make_room(std::size_t n);
	void commit(char* end) { end_ = end; }

	// The start every line shares, {"t":S.UUUUUU,"tick":N; returns where the rest goes.
	char* begin_line(char* at, machine::Ticks t);
	char* begin_line_anew(char* at, machine::Ticks t, std::uint64_t us);
	// The start and the event's name: {"t":S.UUUUUU,"tick":N,"event":"NAME"
	template <std::size_t N>
	char* begin(char* at, machine::Ticks t, const char (&event)[N]);

	// The line start of the latest lines, kept as text: while the whole seconds and the tick's
	// digits above its last six stay the same, which they do for hundreds of lines, a line
	// copies it and writes only the last six digits of each. The tick below 1,000,000 has no
	// leading zeros, so nothing is kept for those lines.
	struct LineStart {
		// Long enough for any time: at most 6 digits of seconds and 14 of the tick above six
		// make 46 bytes.
		char text[48] = {};
		std::size_t length = 0;
		// Where the microseconds' six digits are.
		std::size_t us_at = 0;
		// The ticks and microseconds the text holds are base + 0 to 999,999; microseconds
		// never reach 2^63, so nothing matches until the first text is kept.
		machine::Ticks tick_base = 0;
		std::uint64_t us_base = std::uint64_t{1} << 63;
	};
	std::vector<char> buffer_;
	// The end of the text, and the last place a line of fixed length starts without a call to
	// make_room: where it has room, and not past where the text is to be written out.
	char* end_ = nullptr;
	char* last_fixed_line_ = nullptr;
	std::FILE* out_ = nullptr;
	std::size_t write_at_ = 0;
	int write_error_ = 0;
	bool may_block_ = false;
	LineStart start_;
};

} // namespace frontends
