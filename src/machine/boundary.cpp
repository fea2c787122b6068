#include "machine/boundary.h"

#include <cassert>
#include <cstdint>

#include "machine/machine.h"
#include "platform/pc.h"

namespace {

machine::Machine* running = nullptr;

// The host's stand-in for the PC's memory at A000h. The program takes its address once, as
// a DOS program takes a segment; each machine's VGA memory is moved here while it runs.
alignas(64) std::uint8_t segment_a000[machine::GraphicsWindowBytes];

machine::Machine& machine_running()
{
	assert(running != nullptr && "the program called the PC with no machine running it");
	return *running;
}

} // namespace

namespace machine::boundary {

void attach(Machine& machine)
{
	assert(running == nullptr);
	running = &machine;
	machine.vga().map_graphics(segment_a000);
}

void detach(Machine& machine)
{
	assert(running == &machine);
	machine.vga().map_graphics(nullptr);
	running = nullptr;
}

} // namespace machine::boundary

namespace pc {

void port_out(std::uint16_t port, std::uint8_t value)
{
	machine_running().port_out(port, value);
}

std::uint8_t port_in(std::uint16_t port)
{
	return machine_running().port_in(port);
}

void bios_video(std::uint16_t ax)
{
	machine_running().bios_video(ax);
}

void dos_write(const char* text, std::uint16_t length)
{
	machine_running().dos_write(text, length);
}

std::uint8_t dos_read_key()
{
	return machine_running().dos_read_key();
}

bool dos_key_waiting()
{
	return machine_running().dos_key_waiting();
}

VideoByte* video_memory()
{
	return reinterpret_cast<VideoByte*>(segment_a000);
}

void video_store(VideoByte& byte, std::uint8_t value)
{
	// A byte elsewhere (a surface of the program's own) is only stored.
	const auto offset = reinterpret_cast<std::uintptr_t>(&byte) - reinterpret_cast<std::uintptr_t>(segment_a000);
	if (offset < machine::GraphicsWindowBytes && running != nullptr) {
		running->video_store(static_cast<std::uint16_t>(offset), value);
	}
	byte.value = value;
}

} // namespace pc
