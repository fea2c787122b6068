#include "frontends/session/trace_format.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "frontends/outputs/end_signals.h"

namespace frontends {

namespace {

template <std::size_t N>
char* put(char* at, const char (&text)[N])
{
	std::memcpy(at, text, N - 1);
	return at + N - 1;
}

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

// "000," to "999,", for three digits at a time. The comma is what follows a time's last
// digits, and is overwritten where something else does.
struct DigitTriples {
	char text[1000][4];
	constexpr DigitTriples() : text{}
	{
		for (int n = 0; n < 1000; ++n) {
			text[n][0] = static_cast<char>('0' + n / 100);
			text[n][1] = static_cast<char>('0' + n / 10 % 10);
			text[n][2] = static_cast<char>('0' + n % 10);
			text[n][3] = ',';
		}
	}
};
constexpr DigitTriples digit_triples;

// Six decimal digits, leading zeros kept, and the comma after them.
void put_six_digits(char* at, std::uint32_t value)
{
	std::memcpy(at, digit_triples.text[value / 1000], 4);
	std::memcpy(at + 3, digit_triples.text[value % 1000], 4);
}

// A colour register's numbers, each with the text that follows it, as pieces copied whole:
// the register's number and ,"rgb":[ in 16 bytes, a red or green level and its comma in 8,
// a blue and ]}\n in 8. A piece's last byte is the length of its text; the next piece
// overwrites it and what else lies past the text.
template <std::size_t Size>
struct NumberPieces {
	char text[256][Size];
	template <std::size_t N>
	constexpr explicit NumberPieces(const char (&after)[N]) : text{}
	{
		for (int n = 0; n < 256; ++n) {
			std::size_t i = 0;
			for (std::size_t d = 0; d < small_numbers.length[n]; ++d) {
				text[n][i++] = small_numbers.text[n][d];
			}
			for (std::size_t a = 0; a + 1 < N; ++a) {
				text[n][i++] = after[a];
			}
			text[n][Size - 1] = static_cast<char>(i);
		}
	}
};
constexpr NumberPieces<16> index_pieces(",\"rgb\":[");
constexpr NumberPieces<8> level_pieces(",");
constexpr NumberPieces<8> blue_pieces("]}\n");

template <std::size_t Size>
char* put_piece(char* at, const char (&piece)[Size])
{
	std::memcpy(at, piece, Size);
	return at + static_cast<unsigned char>(piece[Size - 1]);
}

// The same for a piece of 8 bytes, its length taken from the word copied.
char* put_piece(char* at, const char (&piece)[8])
{
	if constexpr (std::endian::native == std::endian::little) {
		std::uint64_t word;
		std::memcpy(&word, piece, sizeof word);
		std::memcpy(at, &word, sizeof word);
		return at + (word >> 56);
	} else {
		std::memcpy(at, piece, 8);
		return at + static_cast<unsigned char>(piece[7]);
	}
}

// An event's name and the start of its first field, in 32 bytes copied whole.
struct Named {
	char text[32];
	std::size_t length;
};
template <std::size_t N>
constexpr Named named(const char (&text)[N])
{
	static_assert(N <= 32);
	Named named{};
	for (std::size_t i = 0; i + 1 < N; ++i) {
		named.text[i] = text[i];
	}
	named.length = N - 1;
	return named;
}
constexpr Named dac_write_named = named(",\"event\":\"dac_write\",\"index\":");
constexpr Named dac_read_named = named(",\"event\":\"dac_read\",\"index\":");

// What follows a colour register's line start.
char* put_dac_fields(char* at, const Named& event, const machine::DacTransfer& transfer)
{
	std::memcpy(at, event.text, sizeof event.text);
	at += event.length;
	at = put_piece(at, index_pieces.text[transfer.index]);
	at = put_piece(at, level_pieces.text[transfer.rgb.red]);
	at = put_piece(at, level_pieces.text[transfer.rgb.green]);
	return put_piece(at, blue_pieces.text[transfer.rgb.blue]);
}

} // namespace

char* TraceFormat::begin_line_anew(char* at, machine::Ticks t, std::uint64_t us)
{
	char* const start = at;
	at = put(at, "{\"t\":");
	at = put_number(at, us / 1'000'000);
	*at++ = '.';
	const std::size_t us_at = static_cast<std::size_t>(at - start);
	put_six_digits(at, static_cast<std::uint32_t>(us % 1'000'000));
	at = put(at + 6, ",\"tick\":");
	if (t < 1'000'000) {
		return put_number(at, t);
	}
	at = put_number(at, t / 1'000'000);
	put_six_digits(at, static_cast<std::uint32_t>(t % 1'000'000));
	at += 6;
	// Kept for the lines that follow, whose time differs only in its last digits.
	start_.length = static_cast<std::size_t>(at - start);
	std::memcpy(start_.text, start, start_.length);
	start_.us_at = us_at;
	start_.tick_base = t - t % 1'000'000;
	start_.us_base = us - us % 1'000'000;
	return at;
}

[[gnu::always_inline]] inline char* TraceFormat::begin_line(char* at, machine::Ticks t)
{
	const std::uint64_t us = machine::to_microseconds(t);
	const std::uint64_t in_tick = t - start_.tick_base;
	const std::uint64_t in_us = us - start_.us_base;
	if (in_tick < 1'000'000 && in_us < 1'000'000) [[likely]] {
		std::memcpy(at, start_.text, sizeof start_.text);
		put_six_digits(at + start_.us_at, static_cast<std::uint32_t>(in_us));
		put_six_digits(at + start_.length - 6, static_cast<std::uint32_t>(in_tick));
		return at + start_.length;
	}
	return begin_line_anew(at, t, us);
}


template <std::size_t N>
[[gnu::always_inline]] inline char* TraceFormat::begin(char* at, machine::Ticks t, const char (&event)[N])
{
	at = begin_line(at, t);
	at = put(at, ",\"event\":\"");
	at = put(at, event);
	*at++ = '"';
	return at;
}

TraceFormat::TraceFormat()
{
	make_room(LongestFixedLine);
}

void TraceFormat::write_to(std::FILE* out, std::size_t bytes, bool may_block)
{
	out_ = out;
	may_block_ = may_block;
	write_at_ = bytes;
	// Room for all that gathers before it is written, and the line that goes past that.
	make_room(bytes + LongestFixedLine);
}

void TraceFormat::flush()
{
	const std::string_view lines = text();
	if (out_ != nullptr && !lines.empty()) {
		const OutsideWait wait(may_block_);
		if (std::fwrite(lines.data(), 1, lines.size(), out_) != lines.size() && write_error_ == 0) {
			// The stream's error flag says only that something failed; errno says what.
			write_error_ = errno != 0 ? errno : EIO;
		}
		clear();
	}
}

void TraceFormat::make_room(std::size_t n)
{
	if (out_ != nullptr && text().size() >= write_at_) {
		flush();
	}
	const std::size_t used = text().size();
	if (buffer_.size() - used < n) {
		buffer_.resize(std::max(buffer_.size() * 2, used + n + (std::size_t{1} << 16)));
		end_ = buffer_.data() + used;
	}
	const std::size_t fixed_line_room = buffer_.size() - LongestFixedLine;
	last_fixed_line_ = buffer_.data() + (out_ != nullptr ? std::min(fixed_line_room, write_at_) : fixed_line_room);
}

void TraceFormat::mode(machine::Ticks t, std::uint16_t ax, bool done)
{
	char* at = begin(room(), t, "mode");
	at = put(at, ",\"mode\":");
	at = put_byte(at, static_cast<std::uint8_t>(ax & 0xFF));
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
	commit(put_dac_fields(begin_line(room(), t), dac_write_named, transfer));
}

void TraceFormat::dac_read(machine::Ticks t, const machine::DacTransfer& transfer)
{
	commit(put_dac_fields(begin_line(room(), t), dac_read_named, transfer));
}

void TraceFormat::pixel_mask(machine::Ticks t, std::uint8_t mask)
{
	char* at = begin(room(), t, "pixel_mask");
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
	char* at = begin(room(), t, "key_read");
	at = put(at, ",\"code\":");
	at = put_byte(at, code);
	commit(put(at, "}\n"));
}

void TraceFormat::key_test(machine::Ticks t, bool waiting)
{
	char* at = begin(room(), t, "key_test");
	at = waiting ? put(at, ",\"waiting\":true}\n") : put(at, ",\"waiting\":false}\n");
	commit(at);
}

void TraceFormat::key_dropped(machine::Ticks t, std::uint16_t word)
{
	char* at = begin(room(), t, "key_dropped");
	at = put(at, ",\"scan\":");
	at = put_byte(at, static_cast<std::uint8_t>(word >> 8));
	at = put(at, ",\"ascii\":");
	at = put_byte(at, static_cast<std::uint8_t>(word & 0xFF));
	commit(put(at, "}\n"));
}

void TraceFormat::frame(machine::Ticks t, std::uint64_t number)
{
	char* at = begin(room(), t, "frame");
	at = put(at, ",\"n\":");
	at = put_number(at, number);
	commit(put(at, "}\n"));
}

void TraceFormat::exit(machine::Ticks t, int status)
{
	char* at = begin(room(), t, "exit");
	at = put(at, ",\"status\":");
	at = put_number(at, status);
	commit(put(at, "}\n"));
}

} // namespace frontends
