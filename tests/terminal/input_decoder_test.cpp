#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/terminal/input_decoder.h"

namespace terminal {
namespace {

constexpr std::int64_t Ms = 1'000'000;

std::vector<std::uint16_t> words(const DecodedInput& input)
{
	std::vector<std::uint16_t> out;
	for (const auto& key : input.keys) {
		out.push_back(key.word);
	}
	return out;
}

// Everything at once, then nothing more for longer than the Esc wait.
std::vector<std::uint16_t> decode_all(std::string_view bytes)
{
	InputDecoder decoder;
	DecodedInput input;
	decoder.feed(bytes, 0, input);
	decoder.flush(EscapeWaitNs, input);
	return words(input);
}

struct KeyCase {
	const char* name;
	std::string bytes;
	std::vector<std::uint16_t> want;
};

const KeyCase key_cases[] = {
	{"letters and shifted characters", "aZ1!", {0x1E61, 0x2C5A, 0x0231, 0x0221}},
	{"space, Enter, Tab, both Backspaces", " \r\t\x7f\x08", {0x3920, 0x1C0D, 0x0F09, 0x0E08, 0x0E08}},
	{"Ctrl with letters; Ctrl-C for DOS's break", std::string("\x01\x03\x1a", 3), {0x1E01, 0x2E03, 0x2C1A}},
	{"Ctrl-@ and the Ctrl punctuation", std::string("\0\x1c\x1d\x1e\x1f", 5), {0x0300, 0x2B1C, 0x1B1D, 0x071E, 0x0C1F}},
	{"arrows, CSI and SS3 forms", "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOD", {0x48E0, 0x50E0, 0x4DE0, 0x4BE0, 0x48E0, 0x4BE0}},
	{"Home and End in every form", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
		{0x47E0, 0x4FE0, 0x47E0, 0x4FE0, 0x47E0, 0x4FE0, 0x47E0, 0x4FE0}},
	{"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x52E0, 0x53E0, 0x49E0, 0x51E0}},
	{"F1-F4 as SS3 and CSI", "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[11~\x1b[14~", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3B00, 0x3E00}},
	{"F5-F12 as VT220", "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~", {0x3F00, 0x4000, 0x4400, 0x8500, 0x8600}},
	{"Linux console F1-F5", "\x1b[[A\x1b[[E", {0x3B00, 0x3F00}},
	{"Shift with F3-F10 as rxvt and the Linux console send it, F13-F20",
		"\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[34~\x1b[26;5~", {0x5600, 0x5700, 0x5800, 0x5900, 0x5A00, 0x5D00, 0x6100}},
	{"xterm modifiers: Shift, Alt, Ctrl on arrows", "\x1b[1;2A\x1b[1;3A\x1b[1;5A\x1b[1;5D\x1b[1;7C",
		{0x48E0, 0x9800, 0x8DE0, 0x73E0, 0x9D00}},
	{"xterm modifiers on F keys, both forms", "\x1b[1;2P\x1b[1;5Q\x1b[15;3~\x1b[24;5~\x1b[23;2~",
		{0x5400, 0x5F00, 0x6C00, 0x8A00, 0x8700}},
	{"xterm modifiers on editing keys", "\x1b[3;5~\x1b[5;3~\x1b[1;5H\x1b[1;5F", {0x93E0, 0x9900, 0x77E0, 0x75E0}},
	{"rxvt Shift, Ctrl and Ctrl-Shift forms", "\x1b[2$\x1b[5^\x1bOa\x1b[d", {0x52E0, 0x84E0, 0x8DE0, 0x4BE0}},
	{"Shift-Tab and keypad Enter", "\x1b[Z\x1bOM", {0x0F00, 0xE00D}},
	{"Alt as an Esc prefix: letters, digits, symbols", "\x1b" "a\x1b" "1\x1b" "0\x1b" "=\x1b" ",", {0x1E00, 0x7800, 0x8100, 0x8300, 0x3300}},
	{"Alt as Esc Esc before a sequence", "\x1b\x1b[A\x1b\x1bOP", {0x9800, 0x6800}},
	{"a lone Esc after the wait", "\x1b", {0x011B}},
	{"Esc Esc alone: two Escs", "\x1b\x1b", {0x011B, 0x011B}},
	{"Esc and '[' with nothing after: Alt-[", "\x1b[", {0x1A00}},
	{"unknown sequences and mouse reports are dropped", "\x1b[200~\x1b[?1;2c\x1b[<0;3;4Mx", {0x2D78}},
	{"characters beyond ASCII are skipped whole", "\xc3\xa9\xe2\x96\x80y", {0x1579}},
	{"a sequence broken off by Esc", "\x1b[1;\x1b[B", {0x50E0}},
	{"SS3 with a modifier digit: Shift-F1, Ctrl-Up", "\x1bO2P\x1bO5A", {0x5400, 0x8DE0}},
	{"xterm's Meta bit is Alt", "\x1b[1;9A\x1b[1;13B", {0x9800, 0xA000}},
	{"Alt with Backspace, as Esc DEL", "\x1b\x7f", {0x0E00}},
	{"Esc before a byte from 80h up is a lone Esc", "\x1b\x80x\x1b\xc3\xa9y", {0x011B, 0x2D78, 0x011B, 0x1579}},
	{"a parameter after an intermediate: passed over to its final byte", "\x1b[$1Ax", {0x2D78}},
	{"numbers saturate", "\x1b[99999999999999;5A\x1b[1;99999999999999999A\x1bO11111111111111111Bx",
		{0x8DE0, 0x9800, 0xA000, 0x2D78}},
};

TEST(InputDecoder, KeysBecomeTheBiosWords)
{
	for (const auto& c : key_cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(decode_all(c.bytes), c.want);
	}
}

// The BIOS stores Shift with the grey keys as the keys alone; the decoder still says which
// came with Shift, in every form a terminal sends it.
TEST(InputDecoder, SaysWhichKeysCameWithShift)
{
	struct ShiftCase {
		const char* name;
		std::string bytes;
		std::vector<bool> want;
	};
	const ShiftCase cases[] = {
		{"xterm: Left, Shift+Left, Ctrl+Shift+Right, Shift+Home", "[D[1;2D[1;6C[1;2H",
			{false, true, true, true}},
		{"rxvt: Shift+Left, Shift+Ins", "[d[2$", {true, true}},
		{"Shift-Tab, Shift+F4 as F14, a capital letter (text, not a Shift report)", "[Z[26~A",
			{true, true, false}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		InputDecoder decoder;
		DecodedInput input;
		decoder.feed(c.bytes, 0, input);
		decoder.flush(EscapeWaitNs, input);
		EXPECT_EQ(input.shifted, c.want);
		EXPECT_EQ(input.shifted.size(), input.keys.size());
	}
}

// A control byte, DEL or a byte from 80h up cannot be inside a key sequence: it ends the
// sequence there, as the wait would, and is a key of its own after it.
TEST(InputDecoder, AByteThatCannotBeInASequenceEndsIt)
{
	const KeyCase cases[] = {
		{"Enter after Esc [", "\x1b[\r", {0x1A00, 0x1C0D}},
		{"Ctrl-C after Esc [", "\x1b[\x03", {0x1A00, 0x2E03}},
		{"Ctrl-C after Esc Esc [", "\x1b\x1b[\x03", {0x1A00, 0x2E03}},
		{"Ctrl-C inside the parameters", "\x1b[1;\x03" "A", {0x2E03, 0x1E41}},
		{"Ctrl-@ after Esc [", std::string("\x1b[\0", 3), {0x1A00, 0x0300}},
		{"CAN and SUB are Ctrl-X and Ctrl-Z", "\x1b[2\x18\x1b[2;\x1a", {0x2D18, 0x2C1A}},
		{"DEL after Esc [ and Esc O", "\x1b[\x7f\x1bO\x7f", {0x1A00, 0x0E08, 0x1800, 0x0E08}},
		{"Esc after Esc [ starts again", "\x1b[\x1b[A", {0x1A00, 0x48E0}},
		{"Enter after Esc O and a digit", "\x1bO5\r", {0x1C0D}},
		{"Tab after the Linux console's Esc [ [", "\x1b[[\t", {0x0F09}},
		{"a character beyond ASCII after Esc [", "\x1b[\xc3\xa9x", {0x1A00, 0x2D78}},
		{"after rxvt's Shift form", "\x1b[2$\x03", {0x52E0, 0x2E03}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// At once, not waiting for the wait to pass.
		InputDecoder decoder;
		DecodedInput input;
		decoder.feed(c.bytes, 0, input);
		EXPECT_EQ(words(input), c.want);
		EXPECT_FALSE(decoder.waiting());
	}
}

// However many bytes a sequence goes on for, it waits only as long as a lone Esc and keeps
// only a few of them; a Ctrl-C after it gets through.
TEST(InputDecoder, ALongSequenceIsCutOff)
{
	for (const char filler : {'1', ';', '$'}) {
		SCOPED_TRACE(filler);
		InputDecoder decoder;
		DecodedInput input;
		const std::string digits(100'000, filler);
		decoder.feed("\x1b[", 0, input);
		for (std::size_t at = 0; at < digits.size(); at += 1000) {
			decoder.feed(std::string_view(digits).substr(at, 1000), 0, input);
		}
		decoder.flush(EscapeWaitNs, input);
		EXPECT_FALSE(decoder.waiting());
		input.keys.clear();
		decoder.feed("\x03", EscapeWaitNs, input);
		EXPECT_EQ(words(input), std::vector<std::uint16_t>{0x2E03});
	}
}

TEST(InputDecoder, SequencesSplitAcrossReadsWaitForTheirRest)
{
	const std::string arrow = "\x1b[1;5A";
	for (std::size_t cut = 1; cut < arrow.size(); ++cut) {
		SCOPED_TRACE(cut);
		InputDecoder decoder;
		DecodedInput input;
		decoder.feed(arrow.substr(0, cut), 0, input);
		decoder.flush(EscapeWaitNs - 1, input);
		EXPECT_TRUE(input.keys.empty());
		EXPECT_TRUE(decoder.waiting());
		decoder.feed(arrow.substr(cut), 50 * Ms, input);
		EXPECT_EQ(words(input), std::vector<std::uint16_t>{0x8DE0});
		EXPECT_FALSE(decoder.waiting());
	}
}

TEST(InputDecoder, LoneEscIsAnEscOnlyOnceTheWaitHasPassed)
{
	InputDecoder decoder;
	DecodedInput input;
	decoder.feed("x\x1b", 10 * Ms, input);
	EXPECT_EQ(words(input), std::vector<std::uint16_t>{0x2D78});
	decoder.flush(10 * Ms + EscapeWaitNs - 1, input);
	EXPECT_EQ(input.keys.size(), 1u) << "not yet: the rest of a sequence may still come";
	decoder.flush(10 * Ms + EscapeWaitNs, input);
	EXPECT_EQ(words(input), (std::vector<std::uint16_t>{0x2D78, 0x011B}));

	// A key after the wait has started counts from the byte that is still waiting.
	DecodedInput late;
	decoder.feed("\x1b", 0, late);
	decoder.feed("[", 90 * Ms, late);
	decoder.flush(EscapeWaitNs + 10 * Ms, late);
	EXPECT_EQ(words(late), std::vector<std::uint16_t>{0x1A00});
}

TEST(InputDecoder, PicksOutTheSynchronizedOutputAnswerAmongKeys)
{
	struct AnswerCase {
		const char* bytes;
		std::optional<bool> want;
	};
	const AnswerCase cases[] = {
		{"a\x1b[?2026;2$yb", true},
		{"\x1b[?2026;1$y", true},
		{"\x1b[?2026;0$y", false},
		{"\x1b[?2026;4$y", false},
		{"\x1b[?25;1$y", std::nullopt},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.bytes);
		InputDecoder decoder;
		DecodedInput input;
		decoder.feed(c.bytes, 0, input);
		EXPECT_EQ(input.synchronized_output, c.want);
		for (const auto& key : input.keys) {
			EXPECT_TRUE(key.word == 0x1E61 || key.word == 0x3062) << "the answer is no key";
		}
	}
}

} // namespace
} // namespace terminal
