/*
 * Turns each callback into one line of JSON, written straight to the stream the writer was given.
 * The two private helpers carry the shared parts: one opens the object with time and name, the
 * other writes a whole colour transfer for reads and writes alike. Event names go out unescaped,
 * so they must stay plain literals; only console text is escaped.
 */
#include "frontends/headless/trace_writer.h"

#include "machine/machine.h"

namespace headless {

// Leaves the object open: the caller adds its own fields, starting with a comma, then the brace
// and the newline. The six-digit padding matters: 1,000,005 microseconds must print as 1.000005,
// not 1.5.
void TraceWriter::begin(machine::Ticks t, const char* event)
{
	const std::uint64_t us = machine::to_microseconds(t);
	std::fprintf(out_, "{\"t\":%llu.%06llu,\"event\":\"%s\"", static_cast<unsigned long long>(us / 1'000'000),
		static_cast<unsigned long long>(us % 1'000'000), event);
}

void TraceWriter::mode_set(const machine::Machine& machine, std::uint16_t ax, bool done)
{
	begin(machine.now(), "mode");
	// The low byte is the mode; the whole word is added only when its high byte is set. 0013h
	// gives mode 19 alone, 0113h gives mode 19 and ax 275.
	std::fprintf(out_, ",\"mode\":%d", ax & 0xFF);
	if ((ax >> 8) != 0) {
		std::fprintf(out_, ",\"ax\":%d", ax);
	}
	if (!done) {
		std::fputs(",\"ignored\":true", out_);
	}
	std::fputs("}\n", out_);
}

void TraceWriter::dac(machine::Ticks t, const char* event, const machine::DacTransfer& transfer)
{
	begin(t, event);
	std::fprintf(out_, ",\"index\":%d,\"rgb\":[%d,%d,%d]}\n", transfer.index, transfer.rgb.red,
		transfer.rgb.green, transfer.rgb.blue);
}

void TraceWriter::dac_write(machine::Ticks t, const machine::DacTransfer& transfer)
{
	dac(t, "dac_write", transfer);
}

void TraceWriter::dac_read(machine::Ticks t, const machine::DacTransfer& transfer)
{
	dac(t, "dac_read", transfer);
}

void TraceWriter::console(machine::Ticks t, std::string_view text)
{
	begin(t, "console");
	std::fputs(",\"text\":\"", out_);
	for (const char c : text) {
		const auto byte = static_cast<unsigned char>(c);
		switch (c) {
		case '"': std::fputs("\\\"", out_); break;
		case '\\': std::fputs("\\\\", out_); break;
		case '\n': std::fputs("\\n", out_); break;
		case '\r': std::fputs("\\r", out_); break;
		case '\t': std::fputs("\\t", out_); break;
		default:
			// Control characters and the bytes above 7Fh as their byte values.
			if (byte < 0x20 || byte >= 0x7F) {
				std::fprintf(out_, "\\u%04x", byte);
			} else {
				std::fputc(c, out_);
			}
		}
	}
	std::fputs("\"}\n", out_);
}

void TraceWriter::key_read(machine::Ticks t, std::uint8_t code)
{
	begin(t, "key_read");
	std::fprintf(out_, ",\"code\":%d}\n", code);
}

void TraceWriter::key_test(machine::Ticks t, bool waiting)
{
	begin(t, "key_test");
	std::fprintf(out_, ",\"waiting\":%s}\n", waiting ? "true" : "false");
}

void TraceWriter::key_dropped(machine::Ticks t, std::uint16_t word)
{
	begin(t, "key_dropped");
	// 1E61h is split into scan 30 and ascii 97.
	std::fprintf(out_, ",\"scan\":%d,\"ascii\":%d}\n", word >> 8, word & 0xFF);
}

void TraceWriter::frame(machine::Ticks t, std::uint64_t number)
{
	begin(t, "frame");
	std::fprintf(out_, ",\"n\":%llu}\n", static_cast<unsigned long long>(number));
}

void TraceWriter::exit(machine::Ticks t, int status)
{
	begin(t, "exit");
	std::fprintf(out_, ",\"status\":%d}\n", status);
}

} // namespace headless
