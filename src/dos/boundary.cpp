// The platform boundary on a real PC: port instructions, the video BIOS and DOS.

#include "dos/dos.h"
#include "platform/pc.h"

namespace {

constexpr std::uint8_t CtrlC = 0x03;

// Set while the code function 08h returns next is the scan code of an extended key (the one
// after its 00h), which DOS already holds: that byte is no key of its own, and a Ctrl-C
// typed meanwhile waits behind it.
bool scan_code_next = false;

// A write of no bytes would truncate standard output where it stands, were it a file.
void write_stdout(const char* text, std::uint16_t length)
{
	if (length == 0) {
		return;
	}
	std::uint16_t ax = 0x4000;
	asm volatile("int $0x21" : "+a"(ax) : "b"(std::uint16_t{1}), "c"(length), "d"(text) : "memory", "cc");
}

// MS-DOS checks for a break in functions 08h and 0Bh: a Ctrl-C typed (or a Ctrl-Break, which
// the BIOS signals to DOS through INT 1Bh) prints "^C" and ends the program with exit code 0.
// Not every DOS does: DOSBox's function 08h returns the 03h like any other code, and 0Bh
// reports it as a key waiting. So the runtime takes a Ctrl-C itself where MS-DOS would have
// taken it first; under MS-DOS these checks never fire. (DOSBox 0.74's BIOS ignores Ctrl-Break
// altogether: it stores no word for it and raises no INT 1Bh, so no program there sees one.)
[[noreturn]] void take_break()
{
	pc::dos_write("^C\n", 3);
	dos::exit(0);
}

// INT 16h AH=11h: whether the enhanced keyboard BIOS holds a key, and its word, left in the
// buffer. (AH=01h would drop the grey keys' words on some BIOSes.)
bool bios_key_peek(std::uint16_t& word)
{
	std::uint16_t ax = 0x1100;
	bool empty;
	asm volatile("int $0x16" : "+a"(ax), "=@ccz"(empty) : : "memory");
	word = ax;
	return !empty;
}

// A Ctrl-C first in the keyboard's buffer is a break, as MS-DOS's key test finds it: on the
// keyboard itself, whatever standard input is. It is taken out of the buffer, so that the
// command interpreter does not read it next.
void check_keyboard_break()
{
	std::uint16_t word = 0;
	if (!scan_code_next && bios_key_peek(word) && (word & 0xFF) == CtrlC) {
		std::uint16_t ax = 0x1000;
		asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc");
		take_break();
	}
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
	const auto code = static_cast<std::uint8_t>(ax);
	if (scan_code_next) {
		scan_code_next = false;
	} else if (code == CtrlC) {
		take_break();
	} else {
		scan_code_next = code == 0;
	}
	return code;
}

// The break is looked for once function 0Bh has answered, so that a key it reports waiting is
// never a Ctrl-C: looked for before, a Ctrl-C typed between the look and the answer would end
// the key test as any key does, and the caller would act on it before its key read took the
// break.
bool dos_key_waiting()
{
	std::uint16_t ax = 0x0B00;
	asm volatile("int $0x21" : "+a"(ax) : : "memory", "cc");
	check_keyboard_break();
	return (ax & 0xFF) != 0;
}

VideoByte* video_memory()
{
	// Offset 0 of the segment in FS, which the start-up code set to A000h.
	return reinterpret_cast<VideoByte*>(std::uintptr_t{0});
}

} // namespace pc
