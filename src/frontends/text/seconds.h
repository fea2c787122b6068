#pragma once
// Emulated times written as decimal seconds, as options and key scripts give them.

#include <optional>
#include <string>
#include <string_view>

#include "machine/clock.h"

namespace frontends {

// "12", "0.5", "3.25", "007": non-negative decimal seconds to the nearest tick, exactly (no
// binary floating point on the way). Up to 9 decimals count; the value must stay below 10^7 s.
std::optional<machine::Ticks> parse_seconds(std::string_view text);

// The time one port access takes, given in microseconds ("3.416"), to the nearest tick: at
// least one tick (0.008 us) and at most a second (1000000 us), else nothing.
std::optional<machine::Ticks> parse_io_microseconds(std::string_view text);

// Seconds with six decimals, as the trace and messages show them.
std::string format_seconds(machine::Ticks t);

// Seconds to the nanosecond, without trailing zeros: parse_seconds gives back exactly t, as a
// tick is longer than a nanosecond.
std::string format_seconds_exactly(machine::Ticks t);

} // namespace frontends
