#include "machine/program_image.h"

#include <cassert>
#include <cstdint>
#include <vector>

// Set by the link (program_image.ld); weak, so that a link without the section has none.
extern "C" {
extern std::uint8_t palette_show_program_start[] __attribute__((weak));
extern std::uint8_t palette_show_program_end[] __attribute__((weak));
}

namespace machine::program_image {

namespace {

std::vector<std::uint8_t>& kept()
{
	static std::vector<std::uint8_t> bytes;
	return bytes;
}

bool taken = false;

// Byte by byte through volatile pointers: AddressSanitizer guards the gaps between the
// program's variables, and a memcpy over the whole section would be taken for an overflow.
__attribute__((no_sanitize("address"))) void copy(volatile std::uint8_t* to, const volatile std::uint8_t* from,
	std::size_t count)
{
	for (std::size_t i = 0; i < count; ++i) {
		to[i] = from[i];
	}
}

} // namespace

std::size_t size()
{
	if (palette_show_program_start == nullptr || palette_show_program_end == nullptr) {
		return 0;
	}
	return static_cast<std::size_t>(palette_show_program_end - palette_show_program_start);
}

void load()
{
	const std::size_t bytes = size();
	if (bytes == 0) {
		return;
	}
	if (!taken) {
		kept().resize(bytes);
		copy(kept().data(), palette_show_program_start, bytes);
		taken = true;
		return;
	}
	copy(palette_show_program_start, kept().data(), bytes);
}

std::vector<std::uint8_t> save()
{
	std::vector<std::uint8_t> bytes(size());
	if (!bytes.empty()) {
		copy(bytes.data(), palette_show_program_start, bytes.size());
	}
	return bytes;
}

void restore(std::span<const std::uint8_t> bytes)
{
	assert(bytes.size() == size() && "the bytes are those of this program's storage");
	if (!bytes.empty()) {
		copy(palette_show_program_start, bytes.data(), bytes.size());
	}
}

} // namespace machine::program_image
