// The first byte of the program's static storage in the web build, whose linker has no
// scripts: this file's object is linked immediately before the system library's objects, and
// program_image_end.cpp's immediately after them. The system is compiled there with its
// zero-initialised storage in .data, so that its whole storage lies in one run of .data
// between the two (the linker keeps its inputs in order; tests/web/program_extent.sh checks
// the link map for every build).

#include <cstdint>

extern "C" {
// Not zero, so that it is in .data whatever the flags of this file.
alignas(64) std::uint8_t palette_show_program_start[1] = {1};
}
