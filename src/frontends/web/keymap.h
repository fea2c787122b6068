#pragma once
// Keys of a web page (KeyboardEvent.code, .key and the modifiers held) to the words the PC's
// BIOS stores for them, with the Shift, Ctrl and Alt variants of an enhanced keyboard, and to
// the page's own keys. The code names the key's position, so it gives the scan code; the key
// is what the visitor's layout made of it, so typed characters follow that layout.

#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/bios/keyboard.h"

namespace web {

// The modifiers the page reports with a key.
enum Modifier : std::uint8_t {
	ModShift = 1,
	ModCtrl = 2,
	ModAlt = 4,
	ModAltGraph = 8, // the layout's third level; Ctrl and Alt then count as not held
	ModNumLock = 16,
};

// Keys of the page itself, never passed to the PC.
enum class HostKey {
	None,
	Pause,       // pauses the PC until the next key, which the pause keeps
	FastForward, // runs the PC four times as fast until pressed again
	Screenshot,  // Print Screen: the picture on the page as a PNG
};

struct MappedKey {
	std::optional<machine::KeyPress> press;
	HostKey host = HostKey::None;
	bool modifier = false; // Shift, Ctrl, Alt, the locks: nothing of its own, and no end of a pause
};

// code and key as the browser gives them (key in UTF-8). Keys the BIOS ignores give nothing.
MappedKey map_key(std::string_view code, std::string_view key, std::uint8_t modifiers);

// The PC (set 1) scan code of the key at this position, 0 for keys a PC keyboard lacks. The
// keypad's Enter and slash give E0h, as the BIOS stores them.
std::uint8_t pc_scan_code(std::string_view code);

} // namespace web
