// The terminal's key decoder with any bytes, fed at once, a byte a millisecond and a byte
// every 60 ms (so that the Esc wait runs out inside sequences), as the terminal front end
// feeds it: every read is followed by a flush. However the bytes end, once the Esc wait has
// passed nothing waits any more, and a Ctrl-C typed then is the Ctrl-C key at once: no input
// can leave the decoder deaf to the break.

#include <string_view>

#include "frontends/terminal/input_decoder.h"
#include "guarded.h"

namespace {

constexpr std::int64_t Ms = 1'000'000;
constexpr std::uint16_t CtrlC = 0x2E03;

void check(std::string_view bytes, std::size_t read_size, std::int64_t step_ns)
{
	terminal::InputDecoder decoder;
	terminal::DecodedInput input;
	std::int64_t now = 0;
	for (std::size_t at = 0; at < bytes.size(); at += read_size) {
		decoder.feed(bytes.substr(at, read_size), now, input);
		decoder.flush(now, input);
		now += step_ns;
	}
	// Every key takes at least one byte, and says whether Shift was held.
	fuzz::require(input.keys.size() <= bytes.size());
	fuzz::require(input.shifted.size() == input.keys.size());
	now += terminal::EscapeWaitNs;
	decoder.flush(now, input);
	fuzz::require(!decoder.waiting());

	terminal::DecodedInput after;
	decoder.feed("\x03", now, after);
	decoder.flush(now, after);
	fuzz::require(after.keys.size() == 1 && after.keys[0].word == CtrlC);
	fuzz::require(!decoder.waiting());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const std::string_view bytes(reinterpret_cast<const char*>(data), size);
	check(bytes, bytes.size() + 1, 0);
	check(bytes, 1, Ms);
	check(bytes, 1, 60 * Ms);
	return 0;
}
