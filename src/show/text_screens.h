#pragma once
#include <cstdint>

// Writes the opening texts, then waits for and consumes one key code.
void show_intro();

// Writes the closing texts, then waits for and consumes one key code, which it returns.
std::uint8_t show_outro();
