#pragma once
#include <cstdint>

constexpr std::uint16_t TextMode = 0x03;     // 80 x 25 colour text
constexpr std::uint16_t GraphicsMode = 0x13; // 320 x 200, 256 colours

// Selects a video mode through the BIOS (AH = 00h, AL = mode); with bit 7 of the mode clear
// the BIOS also clears the screen. The outcome is not examined.
void set_video_mode(std::uint16_t mode);
