#pragma once
// The program as DOS loads it for every run: its module-level data as the file holds it, its
// uninitialised storage zeroed. On the host the program's static storage lives on between
// runs in one process, so the machine keeps a copy of it as it stands before the first run
// and puts that back before every later one.
//
// The storage is the system library's .data and .bss, which its link puts in a section of
// their own between palette_show_program_start and palette_show_program_end
// (program_image.ld); in the web build, whose linker takes no scripts, the system's objects
// are linked between two marker objects of those names instead (program_image_start.cpp).
// A build without them has nothing to keep.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace machine::program_image {

// Before a run: the first time, keeps the program's storage; every later time, restores it.
void load();

// The program's storage as it stands now (empty when the build has no program section), and
// those bytes put back: a run kept at one moment and taken up again from it.
std::vector<std::uint8_t> save();
void restore(std::span<const std::uint8_t> bytes);

// The bytes kept, 0 when the build has no program section.
std::size_t size();

} // namespace machine::program_image
