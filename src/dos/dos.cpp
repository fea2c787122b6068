/*
 * Thin wrappers over INT 21h, function number in AH; the handle from create_file serves write_file
 * until close_file.
 */
#include "dos/dos.h"

namespace dos {

void exit(int status)
{
	// The mask keeps status out of AH: 0x1FF gives 4CFFh, exit code 255.
	const auto ax = static_cast<std::uint16_t>(0x4C00 | (status & 0xFF));
	asm volatile("int $0x21" : : "a"(ax));
	__builtin_unreachable();
}

int create_file(const char* name)
{
	// Carry set on return means the call failed; AX then holds the error code.
	std::uint16_t ax = 0x3C00;
	bool failed;
	asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "c"(std::uint16_t{0}), "d"(name) : "memory");
	return failed ? -1 : ax;
}

bool write_file(int handle, const void* bytes, std::uint16_t length)
{
	std::uint16_t ax = 0x4000;
	bool failed;
	asm volatile("int $0x21"
		: "+a"(ax), "=@ccc"(failed)
		: "b"(static_cast<std::uint16_t>(handle)), "c"(length), "d"(bytes)
		: "memory");
	// A full disk gives a short count with carry clear, so AX is compared too.
	return !failed && ax == length;
}

bool close_file(int handle)
{
	std::uint16_t ax = 0x3E00;
	bool failed;
	asm volatile("int $0x21"
		: "+a"(ax), "=@ccc"(failed)
		: "b"(static_cast<std::uint16_t>(handle))
		: "memory");
	return !failed;
}

} // namespace dos
