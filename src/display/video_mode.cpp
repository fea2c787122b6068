#include "display/video_mode.h"

#include "platform/pc.h"

void set_video_mode(std::uint16_t mode)
{
	// The whole word goes into AX, so a mode below 100h also selects function 00h.
	pc::bios_video(mode);
}
