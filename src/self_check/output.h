#pragma once
// Where the self-check's files go; each PC the self-check runs on provides these.

#include <cstdint>

namespace self_check {

// Starts the file name (an 8.3 name in capitals), replacing one of that name; false if it
// cannot be made. One file is open at a time.
bool create_output(const char* name);

// Appends length bytes to the open file; false unless all were written.
bool write_output(const std::uint8_t* bytes, std::uint16_t length);

// Closes the open file; false if that fails.
bool close_output();

} // namespace self_check
