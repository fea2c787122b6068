/*
 * Builds JSON lines in place at the end of one growing buffer. Each event method takes a pointer
 * from room() for the longest line it could write, moves it along through the put helpers, and
 * hands the end to commit(), which makes the line part of the text. Some helpers copy more bytes
 * than they count, so the space asked for has to cover that excess as well as the line. Lines
 * share the two digit caches, seconds_ and ticks_, which begin() brings up to date.
 */
#include "frontends/common/trace_format.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace frontends {

namespace {

// The longest line of any event but console output, with room to spare.
constexpr std::size_t LongestFixedLine = 160;

// N includes the literal's closing zero, so N - 1 bytes are copied and the length is known at
// compile time.
template <std::size_t N>
char* put(char* at, const char (&text)[N])
{
	std::memcpy(at, text, N - 1);
	return at + N - 1;
}

// The result's error code is not looked at: 24 characters hold any 64-bit value, at most 20
// digits, or 19 and a sign.
template <class Integer>
char* put_number(char* at, Integer value)
{
	return std::to_chars(at, at + 24, value).ptr;
}

// 0..255 in decimal, from a table: colour levels and register numbers are most of a trace.
struct SmallNumbers {
	char text[256][4];
	std::uint8_t length[256];
	constexpr SmallNumbers() : text{}, length{}
	{
		// No leading zeros: 7 gives "7" with length 1, and 105 gives "105" with length 3, its
		// middle zero kept because the test is on n, not on the digit.
		for (int n = 0; n < 256; ++n) {
			int i = 0;
			if (n >= 100) {
				text[n][i++] = static_cast<char>('0' + n / 100);
			}
			if (n >= 10) {
				text[n][i++] = static_cast<char>('0' + n / 10 % 10);
			}
			text[n][i++] = static_cast<char>('0' + n % 10);
			length[n] = static_cast<std::uint8_t>(i);
		}
	}
};
constexpr SmallNumbers small_numbers;

char* put_byte(char* at, std::uint8_t value)
{
	// Four bytes are copied whatever the length; the line's end overwrites the rest.
	std::memcpy(at, small_numbers.text[value], 4);
	return at + small_numbers.length[value];
}

// "000" to "999", each in four bytes, for three digits at a time.
struct DigitTriples {
	char text[1000][4];
	constexpr DigitTriples() : text{}
	{
		for (int n = 0; n < 1000; ++n) {
			text[n][0] = static_cast<char>('0' + n / 100);
			text[n][1] = static_cast<char>('0' + n / 10 % 10);
			text[n][2] = static_cast<char>('0' + n % 10);
		}
	}
};
constexpr DigitTriples digit_triples;

// Six decimal digits, leading zeros kept. Four bytes are copied for each three; the second
// copy and what follows overwrite the rest.
char* put_six_digits(char* at, std::uint32_t value)
{
	// The value must be below 1,000,000, or this index runs past the table. 4205 gives "004" and
	// then "205"; the second copy also puts a zero byte just after the six digits.
	std::memcpy(at, digit_triples.text[value / 1000], 4);
	std::memcpy(at + 3, digit_triples.text[value % 1000], 4);
	return at + 6;
}

} // namespace

// Formats high only when it differs from the cached value. The cache starts at UINT64_MAX, which
// no number divided by a million can reach, so the first call formats too. Digits left over from a
// longer number do no harm, as length bounds what counts.
char* TraceFormat::put_cached(char* at, std::uint64_t high, HighDigits& digits)
{
	if (high != digits.high) {
		digits.high = high;
		digits.length = static_cast<std::size_t>(std::to_chars(digits.text, digits.text + 20, high).ptr - digits.text);
	}
	// Copied whole whatever the length; what follows overwrites the rest.
	std::memcpy(at, digits.text, sizeof digits.text);
	return at + digits.length;
}

// The start every line shares: {"t":S.UUUUUU,"tick":N,"event":"NAME"
template <std::size_t N>
[[gnu::always_inline]] inline char* TraceFormat::begin(char* at, machine::Ticks t, const char (&event)[N])
{
	// The time is split at the decimal point: 4,457,012 microseconds become "4" from the cache, a
	// point, and "457012".
	const std::uint64_t us = machine::to_microseconds(t);
	at = put(at, "{\"t\":");
	at = put_cached(at, us / 1'000'000, seconds_);
	*at++ = '.';
	at = put_six_digits(at, static_cast<std::uint32_t>(us % 1'000'000));
	at = put(at, ",\"tick\":");
	// Small ticks go out whole, since the split form would give 532 as "0000532". From a million
	// on the high part is at least 1: 12,000,345 is "12" followed by "000345".
	if (t < 1'000'000) {
		at = put_number(at, t);
	} else {
		at = put_cached(at, t / 1'000'000, ticks_);
		at = put_six_digits(at, static_cast<std::uint32_t>(t % 1'000'000));
	}
	at = put(at, ",\"event\":\"");
	at = put(at, event);
	*at++ = '"';
	return at;
}

template <std::size_t N>
[[gnu::always_inline]] inline char* TraceFormat::dac_line(char* at, machine::Ticks t, const char (&event)[N], const machine::DacTransfer& transfer)
{
	at = begin(at, t, event);
	at = put(at, ",\"index\":");
	at = put_byte(at, transfer.index);
	at = put(at, ",\"rgb\":[");
	at = put_byte(at, transfer.rgb.red);
	*at++ = ',';
	at = put_byte(at, transfer.rgb.green);
	*at++ = ',';
	at = put_byte(at, transfer.rgb.blue);
	return put(at, "]}\n");
}

// Resizing may move the buffer, so a pointer taken from room() earlier is no longer valid; each
// method therefore calls room() once, before it writes anything. The second term alone covers n,
// which matters while the buffer is empty and doubling gives nothing: a first request of 160 makes
// 65,696 bytes.
void TraceFormat::grow(std::size_t n)
{
	buffer_.resize(std::max(buffer_.size() * 2, used_ + n + (std::size_t{1} << 16)));
}

void TraceFormat::mode(machine::Ticks t, std::uint16_t ax, bool done)
{
	char* at = begin(room(LongestFixedLine), t, "mode");
	at = put(at, ",\"mode\":");
	at = put_byte(at, static_cast<std::uint8_t>(ax & 0xFF));
	// The whole register is added only when its high byte is set: 0013h gives mode 19 alone, 0113h
	// gives mode 19 and ax 275.
	if ((ax >> 8) != 0) {
		at = put(at, ",\"ax\":");
		at = put_number(at, ax);
	}
	if (!done) {
		at = put(at, ",\"ignored\":true");
	}
	commit(put(at, "}\n"));
}

void TraceFormat::dac_write(machine::Ticks t, const machine::DacTransfer& transfer)
{
	commit(dac_line(room(LongestFixedLine), t, "dac_write", transfer));
}

void TraceFormat::dac_read(machine::Ticks t, const machine::DacTransfer& transfer)
{
	commit(dac_line(room(LongestFixedLine), t, "dac_read", transfer));
}

void TraceFormat::pixel_mask(machine::Ticks t, std::uint8_t mask)
{
	char* at = begin(room(LongestFixedLine), t, "pixel_mask");
	at = put(at, ",\"mask\":");
	at = put_byte(at, mask);
	commit(put(at, "}\n"));
}

void TraceFormat::console(machine::Ticks t, std::string_view text)
{
	// A byte takes at most six characters escaped.
	char* at = begin(room(LongestFixedLine + 6 * text.size()), t, "console");
	at = put(at, ",\"text\":\"");
	for (const char c : text) {
		// Where char is signed, bytes from 80h up would be negative, and the comparisons and the
		// index into the hex digits would go wrong.
		const auto byte = static_cast<unsigned char>(c);
		switch (c) {
		case '"': at = put(at, "\\\""); break;
		case '\\': at = put(at, "\\\\"); break;
		case '\n': at = put(at, "\\n"); break;
		case '\r': at = put(at, "\\r"); break;
		case '\t': at = put(at, "\\t"); break;
		default:
			// Control characters and the bytes above 7Fh as their byte values.
			if (byte < 0x20 || byte >= 0x7F) {
				static constexpr char hex[] = "0123456789abcdef";
				// 7Fh itself is escaped as well. The two hex digits complete the four that JSON
				// requires, so 1Bh ends in 001b.
				at = put(at, "\\u00");
				*at++ = hex[byte >> 4];
				*at++ = hex[byte & 0xF];
			} else {
				*at++ = c;
			}
		}
	}
	commit(put(at, "\"}\n"));
}

void TraceFormat::key_read(machine::Ticks t, std::uint8_t code)
{
	char* at = begin(room(LongestFixedLine), t, "key_read");
	at = put(at, ",\"code\":");
	at = put_byte(at, code);
	commit(put(at, "}\n"));
}

void TraceFormat::key_test(machine::Ticks t, bool waiting)
{
	char* at = begin(room(LongestFixedLine), t, "key_test");
	at = waiting ? put(at, ",\"waiting\":true}\n") : put(at, ",\"waiting\":false}\n");
	commit(at);
}

void TraceFormat::key_dropped(machine::Ticks t, std::uint16_t word)
{
	char* at = begin(room(LongestFixedLine), t, "key_dropped");
	at = put(at, ",\"scan\":");
	// The high byte is the scan code and the low one the character: 1C0Dh gives scan 28 and ascii
	// 13.
	at = put_byte(at, static_cast<std::uint8_t>(word >> 8));
	at = put(at, ",\"ascii\":");
	at = put_byte(at, static_cast<std::uint8_t>(word & 0xFF));
	commit(put(at, "}\n"));
}

void TraceFormat::frame(machine::Ticks t, std::uint64_t number)
{
	char* at = begin(room(LongestFixedLine), t, "frame");
	at = put(at, ",\"n\":");
	at = put_number(at, number);
	commit(put(at, "}\n"));
}

void TraceFormat::exit(machine::Ticks t, int status)
{
	char* at = begin(room(LongestFixedLine), t, "exit");
	at = put(at, ",\"status\":");
	at = put_number(at, status);
	commit(put(at, "}\n"));
}

} // namespace frontends
