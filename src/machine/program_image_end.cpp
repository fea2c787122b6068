// The byte after the program's static storage in the web build: linked immediately after the
// system library's objects (see program_image_start.cpp).

#include <cstdint>

extern "C" {
alignas(64) std::uint8_t palette_show_program_end[1] = {1};
}
