#pragma once
// Typed text to the PC's character set: a Unicode character to its code in code page 437.

#include <cstdint>
#include <optional>

namespace frontends {

// The code page 437 byte of a printable character (20h..7Eh, or one of the upper half's);
// nothing for control characters and characters the code page lacks.
std::optional<std::uint8_t> cp437_from_unicode(std::uint32_t code_point);

} // namespace frontends
