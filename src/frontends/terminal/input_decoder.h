#pragma once
// Turns the bytes a terminal sends for key presses into the words the BIOS stores for them
// (scan code and ASCII; extended keys have ASCII 00h, or E0h for the grey keys). It knows
// the common xterm, VT220, rxvt and Linux console forms of the cursor keys, the editing keys
// and F1-F12, with Shift, Alt and Ctrl where the terminal encodes them (Shift with F3-F10
// also as rxvt's and the Linux console's F13-F20), Alt as an Esc prefix,
// and Ctrl with letters. A lone Esc is an Esc once nothing has followed it for EscapeWait.
// It also picks out the terminal's answer to the question whether it has synchronized output.
// Pure: it is given the time, and reads nothing itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/bios/keyboard.h"

namespace terminal {

constexpr std::int64_t EscapeWaitNs = 100'000'000;

// The question, and the terminal's answer: DECRQM for private mode 2026.
constexpr std::string_view SynchronizedOutputQuery = "\x1b[?2026$p";

struct DecodedInput {
	std::vector<machine::KeyPress> keys;
	// For each of keys, whether the terminal said Shift was held with it: the BIOS stores the
	// grey keys alike with Shift and without, and the time controls tell them apart.
	std::vector<bool> shifted;
	// Set when the terminal answered the query: whether it knows synchronized output.
	std::optional<bool> synchronized_output;
};

class InputDecoder {
public:
	// Decodes bytes that arrived at now_ns. A sequence cut short at the end waits for the
	// rest, until EscapeWait has passed.
	void feed(std::string_view bytes, std::int64_t now_ns, DecodedInput& out);

	// Ends a sequence that has waited EscapeWait with nothing after it: a lone Esc, or Alt and
	// the key after it.
	void flush(std::int64_t now_ns, DecodedInput& out);

	bool waiting() const { return !pending_.empty(); }

private:
	void decode(bool final, DecodedInput& out);

	std::string pending_;
	std::int64_t pending_since_ns_ = 0;
};

} // namespace terminal
