/*
 * Hands each machine event to the line formatter, which shares one buffer among them all and
 * decides by itself when a piece goes to the stream. Events stay in the order they are called.
 */
#include "frontends/session/trace_writer.h"

#include "machine/machine.h"

namespace frontends {

namespace {
// Small enough to stay in the processor's cache between writes.
constexpr std::size_t WriteAt = std::size_t{256} << 10;
} // namespace

TraceWriter::TraceWriter(std::FILE* out, bool may_block)
{
	// Has to come before the first output: the standard lets setvbuf be called only before any
	// other operation on the stream.
	std::setvbuf(out, nullptr, _IONBF, 0);
	format_.write_to(out, WriteAt, may_block);
}

void TraceWriter::flush()
{
	format_.flush();
}

void TraceWriter::mode_set(const machine::Machine& machine, std::uint16_t ax, bool done)
{
	// This event brings no time of its own, so it is read from the machine's clock.
	format_.mode(machine.now(), ax, done);
}

void TraceWriter::dac_write(machine::Ticks t, const machine::DacTransfer& transfer)
{
	format_.dac_write(t, transfer);
}

void TraceWriter::dac_read(machine::Ticks t, const machine::DacTransfer& transfer)
{
	format_.dac_read(t, transfer);
}

void TraceWriter::pixel_mask(machine::Ticks t, std::uint8_t mask)
{
	format_.pixel_mask(t, mask);
}

void TraceWriter::console(machine::Ticks t, std::string_view text)
{
	format_.console(t, text);
}

void TraceWriter::key_read(machine::Ticks t, std::uint8_t code)
{
	format_.key_read(t, code);
}

void TraceWriter::key_test(machine::Ticks t, bool waiting)
{
	format_.key_test(t, waiting);
}

void TraceWriter::key_dropped(machine::Ticks t, std::uint16_t word)
{
	format_.key_dropped(t, word);
}

void TraceWriter::frame(machine::Ticks t, std::uint64_t number)
{
	format_.frame(t, number);
}

void TraceWriter::exit(machine::Ticks t, int status)
{
	format_.exit(t, status);
	// Exit is the last event, so without this the lines gathered since the last piece would stay
	// in memory.
	format_.flush();
}

} // namespace frontends
