#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontends/terminal/host_keys.h"
#include "frontends/terminal/input_decoder.h"

namespace terminal {
namespace {

// What the terminal's bytes come to: a host key, or the PC's word when they are no host key.
struct Decoded {
	std::optional<HostKey> host;
	std::uint16_t pc_word = 0;
	friend bool operator==(const Decoded&, const Decoded&) = default;
};

std::vector<Decoded> decode(std::string_view bytes)
{
	InputDecoder decoder;
	DecodedInput input;
	decoder.feed(bytes, 0, input);
	decoder.flush(EscapeWaitNs, input);
	std::vector<Decoded> out;
	for (const auto& key : input.keys) {
		const auto host = host_key(key.word);
		out.push_back(host ? Decoded{host, 0} : Decoded{std::nullopt, key.word});
	}
	return out;
}

Decoded host(HostKey key)
{
	return {key, 0};
}

Decoded pc(std::uint16_t word)
{
	return {std::nullopt, word};
}

struct SequenceCase {
	const char* name;
	std::string bytes;
	std::vector<Decoded> want;
};

const SequenceCase sequence_cases[] = {
	{"F2 to F4 as xterm's SS3 and VT220's CSI", "\x1bOQ\x1bOR\x1bOS\x1b[12~\x1b[13~\x1b[14~",
		{host(HostKey::Pause), host(HostKey::FastForward), host(HostKey::Screenshot), host(HostKey::Pause),
			host(HostKey::FastForward), host(HostKey::Screenshot)}},
	{"the Linux console's F2 to F4", "\x1b[[B\x1b[[C\x1b[[D",
		{host(HostKey::Pause), host(HostKey::FastForward), host(HostKey::Screenshot)}},
	{"Shift+F4 as xterm sends it, both forms, and as rxvt and the Linux console do (F14)",
		"\x1b[1;2S\x1b[14;2~\x1b[26~", {host(HostKey::Record), host(HostKey::Record), host(HostKey::Record)}},
	{"F12 for the inspector", "\x1b[24~", {host(HostKey::Inspector)}},
	{"F1 for the help, as SS3 and as CSI", "\x1bOP\x1b[11~", {host(HostKey::Help), host(HostKey::Help)}},
	// The other function keys, the host keys with other modifiers, and the keys the program
	// is usually given, all reach the PC.
	{"F5 to F11 are the PC's", "\x1b[15~\x1b[20~\x1b[21~\x1b[23~", {pc(0x3F00), pc(0x4300), pc(0x4400), pc(0x8500)}},
	{"Ctrl and Alt with a host key are the PC's", "\x1b[1;5Q\x1b[13;3~\x1b[1;5S\x1b[24;5~",
		{pc(0x5F00), pc(0x6A00), pc(0x6100), pc(0x8A00)}},
	{"Shift with F2, F3, F12 is the PC's, rxvt's F13 form too", "\x1b[1;2Q\x1b[24;2~\x1b[25~",
		{pc(0x5500), pc(0x8800), pc(0x5600)}},
	{"Enter, Space, x, Ctrl-C", "\r x\x03", {pc(0x1C0D), pc(0x3920), pc(0x2D78), pc(0x2E03)}},
	{"Alt as Esc before F2 is Alt+F2, the PC's", "\x1b\x1bOQ", {pc(0x6900)}},
};

TEST(HostKeys, SequencesOfEveryTerminalFormComeToTheHostKeyOrTheKeyForThePc)
{
	for (const auto& c : sequence_cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(decode(c.bytes), c.want);
	}
}

TEST(HostKeys, EveryHostKeyHasOneWordAndEveryWordIsAnExtendedKey)
{
	std::vector<std::uint16_t> words;
	for (const HostKeyEntry& entry : host_key_table()) {
		SCOPED_TRACE(entry.name);
		EXPECT_EQ(host_key(entry.word), entry.key);
		// An extended key: ASCII 00h, so no character the program could be waiting for.
		EXPECT_EQ(entry.word & 0xFF, 0);
		for (const std::uint16_t seen : words) {
			EXPECT_NE(seen, entry.word);
		}
		words.push_back(entry.word);
	}
}

} // namespace
} // namespace terminal
