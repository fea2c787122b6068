#pragma once
// The VGA registers the system drives.

#include <cstdint>

namespace port {
constexpr std::uint16_t dac_read_index = 0x3C7;
constexpr std::uint16_t dac_write_index = 0x3C8;
constexpr std::uint16_t dac_data = 0x3C9;
constexpr std::uint16_t input_status_1 = 0x3DA;
} // namespace port

// Input Status #1: set while the display is in vertical retrace.
constexpr std::uint8_t VerticalRetraceBit = 0x08;
