// The C library functions the compiled code calls: block copies and fills, as string
// instructions. ES equals DS (the start-up code sees to it) and every offset is below 10000h,
// so the 32-bit forms address the program's own segment.

#include <cstddef>

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t count)
{
	void* d = destination;
	asm volatile("rep movsb (%%esi), %%es:(%%edi)" : "+D"(d), "+S"(source), "+c"(count) : : "memory");
	return destination;
}

void* memmove(void* destination, const void* source, std::size_t count)
{
	auto* d = static_cast<unsigned char*>(destination);
	const auto* s = static_cast<const unsigned char*>(source);
	if (d <= s || d >= s + count) {
		return memcpy(destination, source, count);
	}
	// Overlapping, destination above source: copy from the last byte down.
	d += count - 1;
	s += count - 1;
	asm volatile("std\n\t"
				 "rep movsb (%%esi), %%es:(%%edi)\n\t"
				 "cld"
		: "+D"(d), "+S"(s), "+c"(count)
		:
		: "memory");
	return destination;
}

void* memset(void* destination, int value, std::size_t count)
{
	void* d = destination;
	asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(d), "+c"(count) : "a"(value) : "memory");
	return destination;
}

} // extern "C"
