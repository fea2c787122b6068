/*
 * Reads and writes tick counts as decimal text. Parsing gathers whole seconds and nanoseconds as
 * integers and joins them into ticks at the end; parse_io_microseconds reuses that and scales the
 * result down.
 */
#include "frontends/text/seconds.h"

#include <cstdio>

namespace frontends {

std::optional<machine::Ticks> parse_seconds(std::string_view text)
{
	std::uint64_t whole = 0;
	std::uint64_t nanos = 0;
	std::size_t i = 0;
	int whole_digits = 0;
	while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
		whole = whole * 10 + static_cast<std::uint64_t>(text[i] - '0');
		// Leading zeros change nothing; eight digits that count are 10^7 s or more.
		if (whole >= 10'000'000) {
			return std::nullopt;
		}
		++whole_digits;
		++i;
	}
	int fraction_digits = 0;
	if (i < text.size() && text[i] == '.') {
		++i;
		// The first decimal is worth 100,000,000 ns; after the ninth the scale is 0, so further
		// digits are accepted and add nothing.
		std::uint64_t scale = 100'000'000;
		while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
			nanos += static_cast<std::uint64_t>(text[i] - '0') * scale;
			scale /= 10;
			++fraction_digits;
			++i;
		}
	}
	// "5." and ".5" pass; an empty text, a lone point or anything after the number does not.
	if (i != text.size() || whole_digits + fraction_digits == 0) {
		return std::nullopt;
	}
	const machine::Ticks ticks = whole * machine::TicksPerSecond
		+ (nanos * machine::TicksPerSecond + 500'000'000) / 1'000'000'000;
	return ticks;
}

std::optional<machine::Ticks> parse_io_microseconds(std::string_view text)
{
	// Microseconds read as seconds are a million times the ticks.
	const auto ticks = parse_seconds(text);
	if (!ticks) {
		return std::nullopt;
	}
	// Half the divisor is added to round to the nearest tick; a time that rounds to 0 is refused
	// below.
	const machine::Ticks io = (*ticks + 500'000) / 1'000'000;
	if (io == 0 || io > machine::TicksPerSecond) {
		return std::nullopt;
	}
	return io;
}

std::string format_seconds(machine::Ticks t)
{
	const std::uint64_t us = machine::to_microseconds(t);
	char text[32];
	std::snprintf(text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(us / 1'000'000),
		static_cast<unsigned long long>(us % 1'000'000));
	return text;
}

std::string format_seconds_exactly(machine::Ticks t)
{
	const std::uint64_t whole = t / machine::TicksPerSecond;
	const std::uint64_t nanos = ((t % machine::TicksPerSecond) * 1'000'000'000 + machine::TicksPerSecond / 2)
		/ machine::TicksPerSecond;
	std::string text = std::to_string(whole);
	if (nanos != 0) {
		char fraction[16];
		std::snprintf(fraction, sizeof fraction, ".%09llu", static_cast<unsigned long long>(nanos));
		std::string digits(fraction);
		// nanos is not 0 here, so some other digit stops the loop before the point: 5,000,000 ns
		// is .005000000 and becomes .005.
		while (digits.back() == '0') {
			digits.pop_back();
		}
		text += digits;
	}
	return text;
}

} // namespace frontends
