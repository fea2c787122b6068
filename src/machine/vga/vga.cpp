/*
 * Relocates graphics memory, copying the contents before switching the pointer.
 */
#include "machine/vga/vga.h"

#include <cstring>

namespace machine {

void Vga::map_graphics(std::uint8_t* window)
{
	std::uint8_t* const target = window != nullptr ? window : own_graphics_.data();
	// memcpy forbids overlap, so the current block is skipped.
	if (target != graphics_) {
		std::memcpy(target, graphics_, GraphicsWindowBytes);
		graphics_ = target;
	}
}

} // namespace machine
