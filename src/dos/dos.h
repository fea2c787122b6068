#pragma once
// The DOS services the runtime uses beyond the platform boundary: exit and files.

#include <cstdint>

namespace dos {

// INT 21h AH=4Ch: ends the program with the low 8 bits of status as its exit code.
[[noreturn]] void exit(int status);

// INT 21h AH=3Ch: creates (or truncates) the file name, a path in the current folder.
// Returns its handle, or -1.
int create_file(const char* name);

// INT 21h AH=40h: writes length bytes; false unless all of them were written.
bool write_file(int handle, const void* bytes, std::uint16_t length);

// INT 21h AH=3Eh.
bool close_file(int handle);

} // namespace dos
