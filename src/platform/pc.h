#pragma once
// The PC as the program sees it: the handful of ways a DOS program reaches its hardware and
// its operating system. The system code uses nothing else of the machine it runs on.
//
// In the native build these forward to the emulated PC that is running the program; a DOS
// build implements them as real port instructions and software interrupts.

#include <cstdint>

namespace pc {

// One byte of video memory as the program addresses it.
#if defined(PALETTE_SHOW_DOS)
// Under DOS the frame buffer is in segment A000h, which the start-up code loads into FS: every
// access to a byte of this type goes through FS, whatever the data segment.
using VideoByte = __attribute__((address_space(257))) std::uint8_t;
#else
// In the native build every store to video memory reaches the emulated VGA, as the store's
// bus cycle reaches a real one: the VGA shows each dot of a frame as memory stood when the
// beam read it. Loads read the byte as stored.
struct VideoByte;
void video_store(VideoByte& byte, std::uint8_t value);

struct VideoByte {
	std::uint8_t value;

	VideoByte() = default;
	VideoByte(const VideoByte&) = default;

	VideoByte& operator=(std::uint8_t v)
	{
		video_store(*this, v);
		return *this;
	}
	VideoByte& operator=(const VideoByte& other) { return *this = other.value; }
	operator std::uint8_t() const { return value; }
};
static_assert(sizeof(VideoByte) == 1);
#endif

// OUT dx, al.
void port_out(std::uint16_t port, std::uint8_t value);

// IN al, dx.
std::uint8_t port_in(std::uint16_t port);

// INT 10h with AX loaded whole (AH = function, AL = its argument).
void bios_video(std::uint16_t ax);

// INT 21h AH=40h on handle 1: writes length bytes of text to standard output.
void dos_write(const char* text, std::uint16_t length);

// INT 21h AH=08h: waits for a key code and returns it without echo (0, then the scan code,
// for an extended key).
std::uint8_t dos_read_key();

// INT 21h AH=0Bh: true when a key code is waiting; never waits, consumes nothing.
bool dos_key_waiting();

// Segment A000h, offset 0: the graphics frame buffer.
VideoByte* video_memory();

} // namespace pc
