// The platform boundary on a real PC: port instructions, the video BIOS and DOS.

#include "platform/pc.h"

namespace {

// A write of no bytes would truncate standard output where it stands, were it a file.
void write_stdout(const char* text, std::uint16_t length)
{
	if (length == 0) {
		return;
	}
	std::uint16_t ax = 0x4000;
	asm volatile("int $0x21" : "+a"(ax) : "b"(std::uint16_t{1}), "c"(length), "d"(text) : "memory", "cc");
}

} // namespace

namespace pc {

void port_out(std::uint16_t port, std::uint8_t value)
{
	asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}

std::uint8_t port_in(std::uint16_t port)
{
	std::uint8_t value;
	asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
	return value;
}

void bios_video(std::uint16_t ax)
{
	// Some BIOSes do not preserve BP, SI or DI across a mode set; none is trusted to keep
	// anything but the segment registers and SP.
	asm volatile("pushl %%ebp\n\t"
				 "int $0x10\n\t"
				 "popl %%ebp"
		: "+a"(ax)
		:
		: "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
}

// The DOS console passes a line feed on as it is, which moves the cursor down but not back to
// the left margin; the program's "\n" means a new line, so it goes out as CR LF.
void dos_write(const char* text, std::uint16_t length)
{
	std::uint16_t start = 0;
	for (std::uint16_t k = 0; k < length; ++k) {
		if (text[k] == '\n') {
			write_stdout(text + start, static_cast<std::uint16_t>(k - start));
			write_stdout("\r\n", 2);
			start = static_cast<std::uint16_t>(k + 1);
		}
	}
	write_stdout(text + start, static_cast<std::uint16_t>(length - start));
}

std::uint8_t dos_read_key()
{
	std::uint16_t ax = 0x0800;
	asm volatile("int $0x21" : "+a"(ax) : : "memory", "cc");
	return static_cast<std::uint8_t>(ax);
}

bool dos_key_waiting()
{
	std::uint16_t ax = 0x0B00;
	asm volatile("int $0x21" : "+a"(ax) : : "memory", "cc");
	return (ax & 0xFF) != 0;
}

VideoByte* video_memory()
{
	// Offset 0 of the segment in FS, which the start-up code set to A000h.
	return reinterpret_cast<VideoByte*>(std::uintptr_t{0});
}

} // namespace pc
