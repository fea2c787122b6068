#pragma once
// The terminal's own keys, never typed into the PC. A terminal never sends Pause, Print Screen
// or Scroll Lock, which the window uses, so the terminal takes function keys that every
// terminal sends in their place: F2 pauses (Pause), F3 runs fast (Scroll Lock), F4 saves a
// screenshot (Print Screen) and Shift+F4 starts and stops a recording (Shift+Print Screen);
// F12 shows and hides the inspector, as in the window; F1 shows and hides the help of these
// keys over the picture. F5 to F11 stay the PC's (F10 and F11 are kept by many terminals for
// the menu and fullscreen anyway). They are known by the BIOS words the input decoder gives
// them; a key script still types them to the PC.

#include <cstdint>
#include <optional>
#include <span>

namespace terminal {

enum class HostKey {
	Help,
	Pause,
	FastForward,
	Screenshot,
	Record,
	Inspector,
};

struct HostKeyEntry {
	HostKey key;
	std::uint16_t word; // as the BIOS stores the key
	const char* name;   // as the help names it
	const char* does;
};

// Every host key, in the order the help lists them.
std::span<const HostKeyEntry> host_key_table();

// The host key of a decoded key word, if it is one.
std::optional<HostKey> host_key(std::uint16_t word);

} // namespace terminal
