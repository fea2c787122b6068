#pragma once
// The mode 13h graphics surface: 320 x 200 palette indices, row-major, no gaps; pixel (x, y)
// is byte y * 320 + x.

#include "platform/pc.h"

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
constexpr int ScreenBytes = ScreenWidth * ScreenHeight;

using FrameBuffer = pc::VideoByte[ScreenBytes];

// The adapter's own frame buffer at A000h:0000.
inline FrameBuffer& adapter_frame_buffer()
{
	return *reinterpret_cast<FrameBuffer*>(pc::video_memory());
}
