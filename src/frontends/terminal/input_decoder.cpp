#include "frontends/terminal/input_decoder.h"

#include <array>

#include "machine/bios/enhanced_keys.h"
#include "machine/bios/key_names.h"

namespace terminal {

namespace {

constexpr unsigned char Escape = 0x1B;

enum Modifier { Shift = 1, Alt = 2, Ctrl = 4 };

using machine::PcKey;

// The words of keys the terminal names in its sequences, with the modifiers it reported.
std::uint16_t word_of(PcKey key, int modifiers = 0)
{
	return machine::key_word(key, {(modifiers & Shift) != 0, (modifiers & Ctrl) != 0, (modifiers & Alt) != 0});
}

void add(DecodedInput& out, std::uint16_t word, bool shifted = false)
{
	out.keys.push_back(machine::KeyPress{word});
	out.shifted.push_back(shifted);
}

void add_special(DecodedInput& out, std::optional<PcKey> key, int modifiers)
{
	if (key) {
		add(out, word_of(*key, modifiers), (modifiers & Shift) != 0);
	}
}

// F1 is 0.
PcKey function_key(int index)
{
	return static_cast<PcKey>(static_cast<int>(PcKey::F1) + index);
}

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4, Meta 8 (taken as Alt).
int xterm_modifiers(int parameter)
{
	if (parameter < 2) {
		return 0;
	}
	const int bits = parameter - 1;
	return ((bits & 1) != 0 ? Shift : 0) | ((bits & (2 | 8)) != 0 ? Alt : 0) | ((bits & 4) != 0 ? Ctrl : 0);
}

std::uint8_t scan_of(char c)
{
	return static_cast<std::uint8_t>(machine::key_for_character(c)->word >> 8);
}

// A byte the terminal sends for a key by itself.
std::optional<std::uint16_t> byte_word(unsigned char b)
{
	switch (b) {
	case 0x0D:
		return word_of(PcKey::Enter);
	case 0x09:
		return word_of(PcKey::Tab);
	case 0x7F:
	case 0x08:
		return word_of(PcKey::Backspace); // sent either way
	case 0x00:
		return 0x0300; // Ctrl-@, Ctrl-Space
	case 0x1C:
		return 0x2B1C; // Ctrl-Backslash
	case 0x1D:
		return 0x1B1D; // Ctrl-]
	case 0x1E:
		return 0x071E; // Ctrl-^
	case 0x1F:
		return 0x0C1F; // Ctrl-_
	default:
		break;
	}
	if (b >= 0x01 && b <= 0x1A) {
		// Ctrl with a letter: the letter's scan code and its place in the alphabet.
		return static_cast<std::uint16_t>(scan_of(static_cast<char>('a' + b - 1)) << 8 | b);
	}
	if (b >= 0x20 && b < 0x7F) {
		return machine::key_for_character(static_cast<char>(b))->word;
	}
	return std::nullopt;
}

// Alt with the key that sends byte b.
std::optional<std::uint16_t> alt_word(unsigned char b)
{
	switch (b) {
	case ' ':
		return word_of(PcKey::Space, Alt);
	case 0x0D:
		return word_of(PcKey::Enter, Alt);
	case 0x7F:
	case 0x08:
		return word_of(PcKey::Backspace, Alt);
	case 0x09:
		return word_of(PcKey::Tab, Alt);
	default:
		break;
	}
	if (b >= 0x20 && b < 0x7F) {
		return machine::alt_key_word(scan_of(static_cast<char>(b)));
	}
	// Alt with Ctrl and a letter: the Ctrl word.
	return byte_word(b);
}

// The key of a VT220-style "CSI n ~" sequence.
std::optional<PcKey> tilde_key(int n)
{
	switch (n) {
	case 1:
	case 7:
		return PcKey::Home;
	case 2:
		return PcKey::Insert;
	case 3:
		return PcKey::Delete;
	case 4:
	case 8:
		return PcKey::End;
	case 5:
		return PcKey::PageUp;
	case 6:
		return PcKey::PageDown;
	default:
		break;
	}
	if (n >= 11 && n <= 15) {
		return function_key(n - 11);
	}
	if (n >= 17 && n <= 21) {
		return function_key(5 + n - 17);
	}
	if (n == 23 || n == 24) {
		return function_key(10 + n - 23);
	}
	return std::nullopt;
}

// rxvt and the Linux console send Shift with F3-F10 as F13-F20, "CSI 25 ~" to "CSI 34 ~"
// (their Shift with F1 and F2 is F11 and F12, and stays that).
std::optional<PcKey> shifted_function_key(int n)
{
	switch (n) {
	case 25:
	case 26:
		return function_key(2 + n - 25);
	case 28:
	case 29:
		return function_key(4 + n - 28);
	case 31:
	case 32:
	case 33:
	case 34:
		return function_key(6 + n - 31);
	default:
		return std::nullopt;
	}
}

// The key of a final letter, as in "CSI 1;5 A" or "SS3 P".
std::optional<PcKey> letter_key(char final)
{
	switch (final) {
	case 'A':
		return PcKey::Up;
	case 'B':
		return PcKey::Down;
	case 'C':
		return PcKey::Right;
	case 'D':
		return PcKey::Left;
	case 'H':
		return PcKey::Home;
	case 'F':
		return PcKey::End;
	case 'P':
	case 'Q':
	case 'R':
	case 'S':
		return function_key(final - 'P');
	default:
		return std::nullopt;
	}
}

// Numbers in sequences stop growing at a million: no key has a number that large, and a
// terminal (or a paste) may send any number of digits.
constexpr int MaxNumber = 1'000'000;

void add_digit(int& number, char digit)
{
	number = number < MaxNumber / 10 ? number * 10 + (digit - '0') : MaxNumber;
}

// Up to four numeric parameters separated by ';' (sub-parameters after ':' are dropped);
// a missing one is 0.
struct Parameters {
	std::array<int, 4> values{};
	int count = 0;
};

Parameters parse_parameters(std::string_view text)
{
	Parameters p;
	if (text.empty()) {
		return p;
	}
	p.count = 1;
	bool sub = false;
	for (const char c : text) {
		if (c == ';') {
			sub = false;
			if (p.count < static_cast<int>(p.values.size())) {
				++p.count;
			}
		} else if (c == ':') {
			sub = true;
		} else if (c >= '0' && c <= '9' && !sub) {
			add_digit(p.values[static_cast<std::size_t>(p.count - 1)], c);
		}
	}
	return p;
}

bool is_parameter(char c)
{
	return c >= 0x30 && c <= 0x3F;
}

bool is_intermediate(char c)
{
	return c >= 0x20 && c <= 0x2F;
}

bool is_final(char c)
{
	return c >= 0x40 && c <= 0x7E;
}

// A CSI sequence; s starts after "ESC [". Returns the bytes it takes, 0 when it is cut short
// (and not final), or all of s when cut short and final (then it means nothing).
std::size_t parse_csi(std::string_view s, int modifiers, bool final, DecodedInput& out)
{
	// The Linux console's F1-F5: "ESC [ [ A" to "E".
	if (!s.empty() && s[0] == '[') {
		if (s.size() < 2) {
			return final ? s.size() : 0;
		}
		if (s[1] >= 'A' && s[1] <= 'E') {
			add_special(out, function_key(s[1] - 'A'), modifiers);
		}
		return 2;
	}
	std::size_t j = 0;
	const bool is_private = !s.empty() && (s[0] == '?' || s[0] == '<' || s[0] == '=' || s[0] == '>');
	if (is_private) {
		++j;
	}
	const std::size_t parameters_start = j;
	while (j < s.size() && is_parameter(s[j])) {
		++j;
	}
	const std::string_view parameter_text = s.substr(parameters_start, j - parameters_start);
	// rxvt ends "CSI n $" for Shift: a '$' straight after the number of a key sequence is its end.
	const bool rxvt_shift = !is_private && j < s.size() && s[j] == '$' && !parameter_text.empty()
		&& (j + 1 == s.size() || !is_final(s[j + 1]));
	const std::size_t intermediates_start = j;
	if (!rxvt_shift) {
		while (j < s.size() && is_intermediate(s[j])) {
			++j;
		}
	}
	if (j == s.size()) {
		return final ? s.size() : 0;
	}
	const char last = s[j];
	if (!rxvt_shift && !is_final(last)) {
		// A parameter byte after an intermediate one: malformed, so it is passed over up to
		// and including its final byte.
		while (j < s.size() && !is_final(s[j])) {
			++j;
		}
		return j < s.size() ? j + 1 : final ? s.size() : 0;
	}
	const std::string_view intermediates = s.substr(intermediates_start, j - intermediates_start);
	const Parameters p = parse_parameters(parameter_text);

	if (is_private) {
		if (s[0] == '?' && intermediates == "$" && last == 'y' && p.values[0] == 2026) {
			// DECRPM: 1 set, 2 reset, 0 not recognised, 4 permanently reset.
			out.synchronized_output = p.values[1] == 1 || p.values[1] == 2;
		}
		return j + 1;
	}
	if (!intermediates.empty()) {
		return j + 1;
	}
	switch (last) {
	case '~':
	case '$':
	case '^':
	case '@': {
		int m = modifiers | xterm_modifiers(p.values[1]);
		m |= last == '$' ? Shift : last == '^' ? Ctrl : last == '@' ? Ctrl | Shift : 0;
		if (const auto shifted = shifted_function_key(p.values[0])) {
			add_special(out, shifted, m | Shift);
		} else {
			add_special(out, tilde_key(p.values[0]), m);
		}
		break;
	}
	case 'Z':
		add(out, word_of(PcKey::Tab, Shift), true);
		break;
	case 'a':
	case 'b':
	case 'c':
	case 'd':
		// rxvt's Shift with the arrows.
		add_special(out, letter_key(static_cast<char>(last - 'a' + 'A')), modifiers | Shift);
		break;
	default: {
		const int parameter = p.count >= 2 ? p.values[1] : p.values[0];
		add_special(out, letter_key(last), modifiers | xterm_modifiers(parameter));
		break;
	}
	}
	return j + 1;
}

// An SS3 sequence; s starts after "ESC O". Old terminals put a modifier digit before the letter.
std::size_t parse_ss3(std::string_view s, int modifiers, bool final, DecodedInput& out)
{
	std::size_t j = 0;
	int parameter = 0;
	while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
		add_digit(parameter, s[j]);
		++j;
	}
	if (j == s.size()) {
		return final ? s.size() : 0;
	}
	const char last = s[j];
	const int m = modifiers | xterm_modifiers(parameter);
	if (last == 'M') {
		add(out, word_of(PcKey::KeypadEnter));
	} else if (last >= 'a' && last <= 'd') {
		// rxvt's Ctrl with the arrows.
		add_special(out, letter_key(static_cast<char>(last - 'a' + 'A')), m | Ctrl);
	} else {
		add_special(out, letter_key(last), m);
	}
	return j + 1;
}

// The longest key sequence waited for; a longer one is cut off there.
constexpr std::size_t MaxSequenceBytes = 64;

// Whether byte b can be inside a CSI or SS3 sequence: a control, DEL or a byte from 80h up
// cannot.
bool in_sequence(unsigned char b)
{
	return b >= 0x20 && b < 0x7F;
}

// A key sequence after its Esc: s starts with '[' or 'O'. Esc with '[' or 'O' and nothing
// after them, for good, is Alt with that key.
//
// A terminal sends a key's sequence in one piece, so a control byte (Esc, Ctrl-C, Enter, DEL
// and the rest) or a byte from 80h up inside one is a key pressed after Alt-[ or Alt-O, or
// after Esc and '[' typed by hand. Such a byte ends the sequence where it stands, as if
// nothing had followed it for the wait, and is then a key of its own, so that keys come in
// the order they were pressed and Ctrl-C always gets through. (A terminal's display parser
// would execute the control and go on with the sequence; CAN and SUB would abort it, and are
// Ctrl-X and Ctrl-Z here.) A sequence longer than MaxSequenceBytes ends there the same way.
std::size_t parse_sequence(std::string_view s, int modifiers, bool final, DecodedInput& out)
{
	std::size_t end = 1;
	while (end < s.size() && end < MaxSequenceBytes && in_sequence(static_cast<unsigned char>(s[end]))) {
		++end;
	}
	if (end < s.size()) {
		s = s.substr(0, end);
		final = true;
	}
	if (s.size() == 1) {
		if (!final) {
			return 0;
		}
		add(out, *alt_word(static_cast<unsigned char>(s[0])));
		return 1;
	}
	const std::size_t n = s[0] == '[' ? parse_csi(s.substr(1), modifiers, final, out)
									  : parse_ss3(s.substr(1), modifiers, final, out);
	return n == 0 ? 0 : n + 1;
}

std::size_t skip_utf8(std::string_view s, bool final)
{
	const auto lead = static_cast<unsigned char>(s[0]);
	const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
	std::size_t n = 1;
	while (n < length && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) {
		++n;
	}
	if (n < length && n == s.size() && !final) {
		return 0;
	}
	return n;
}

std::size_t parse_escape(std::string_view s, bool final, DecodedInput& out)
{
	if (s.size() == 1) {
		if (!final) {
			return 0;
		}
		add(out, word_of(PcKey::Escape));
		return 1;
	}
	const auto next = static_cast<unsigned char>(s[1]);
	if (next == '[' || next == 'O') {
		const std::size_t n = parse_sequence(s.substr(1), 0, final, out);
		return n == 0 ? 0 : n + 1;
	}
	if (next == Escape) {
		// Esc Esc and a key sequence: Alt with that key, as older xterms and rxvt send it.
		if (s.size() == 2) {
			if (!final) {
				return 0;
			}
			add(out, word_of(PcKey::Escape));
			return 1;
		}
		if (s[2] == '[' || s[2] == 'O') {
			const std::size_t n = parse_sequence(s.substr(2), Alt, final, out);
			return n == 0 ? 0 : n + 2;
		}
		add(out, word_of(PcKey::Escape));
		return 1;
	}
	if (next < 0x80) {
		if (const auto word = alt_word(next)) {
			add(out, *word);
		}
		return 2;
	}
	add(out, word_of(PcKey::Escape));
	return 1;
}

std::size_t parse_one(std::string_view s, bool final, DecodedInput& out)
{
	const auto b = static_cast<unsigned char>(s[0]);
	if (b == Escape) {
		return parse_escape(s, final, out);
	}
	if (b >= 0x80) {
		// Characters beyond ASCII have no key on the keyboard the BIOS knows: skipped whole.
		return skip_utf8(s, final);
	}
	if (const auto word = byte_word(b)) {
		add(out, *word);
	}
	return 1;
}

} // namespace

void InputDecoder::decode(bool final, DecodedInput& out)
{
	const std::string_view all = pending_;
	std::size_t i = 0;
	while (i < all.size()) {
		const std::size_t n = parse_one(all.substr(i), final, out);
		if (n == 0) {
			break;
		}
		i += n;
	}
	pending_.erase(0, i);
}

void InputDecoder::feed(std::string_view bytes, std::int64_t now_ns, DecodedInput& out)
{
	if (bytes.empty()) {
		return;
	}
	const std::size_t before = pending_.size();
	pending_ += bytes;
	decode(false, out);
	// The wait runs from the first byte of what is still waiting.
	if (!pending_.empty() && (before == 0 || pending_.size() < before + bytes.size())) {
		pending_since_ns_ = now_ns;
	}
}

void InputDecoder::flush(std::int64_t now_ns, DecodedInput& out)
{
	if (!pending_.empty() && now_ns - pending_since_ns_ >= EscapeWaitNs) {
		decode(true, out);
	}
}

} // namespace terminal
