#include "machine/bios/enhanced_keys.h"

namespace machine {

namespace {

// The words of one key alone, with Shift, with Ctrl and with Alt, in PcKey's order. The grey
// keys store E0h where the keypad's twins store 00h, so a program can tell them apart.
struct Variants {
	std::uint16_t normal;
	std::uint16_t shift;
	std::uint16_t ctrl;
	std::uint16_t alt;
};

constexpr Variants variants[] = {
	{0x3B00, 0x5400, 0x5E00, 0x6800}, // F1
	{0x3C00, 0x5500, 0x5F00, 0x6900},
	{0x3D00, 0x5600, 0x6000, 0x6A00},
	{0x3E00, 0x5700, 0x6100, 0x6B00},
	{0x3F00, 0x5800, 0x6200, 0x6C00},
	{0x4000, 0x5900, 0x6300, 0x6D00},
	{0x4100, 0x5A00, 0x6400, 0x6E00},
	{0x4200, 0x5B00, 0x6500, 0x6F00},
	{0x4300, 0x5C00, 0x6600, 0x7000},
	{0x4400, 0x5D00, 0x6700, 0x7100}, // F10
	{0x8500, 0x8700, 0x8900, 0x8B00}, // F11
	{0x8600, 0x8800, 0x8A00, 0x8C00}, // F12
	{0x47E0, 0x47E0, 0x77E0, 0x9700}, // Home
	{0x48E0, 0x48E0, 0x8DE0, 0x9800}, // Up
	{0x49E0, 0x49E0, 0x84E0, 0x9900}, // PageUp
	{0x4BE0, 0x4BE0, 0x73E0, 0x9B00}, // Left
	{0x4DE0, 0x4DE0, 0x74E0, 0x9D00}, // Right
	{0x4FE0, 0x4FE0, 0x75E0, 0x9F00}, // End
	{0x50E0, 0x50E0, 0x91E0, 0xA000}, // Down
	{0x51E0, 0x51E0, 0x76E0, 0xA100}, // PageDown
	{0x52E0, 0x52E0, 0x92E0, 0xA200}, // Insert
	{0x53E0, 0x53E0, 0x93E0, 0xA300}, // Delete
	// The keypad's digit keys: the Shift column is the digit.
	{0x4700, 0x4737, 0x7700, 0}, // 7 Home
	{0x4800, 0x4838, 0x8D00, 0}, // 8 Up
	{0x4900, 0x4939, 0x8400, 0}, // 9 PgUp
	{0x4B00, 0x4B34, 0x7300, 0}, // 4 Left
	{0x4C00, 0x4C35, 0x8F00, 0}, // 5
	{0x4D00, 0x4D36, 0x7400, 0}, // 6 Right
	{0x4F00, 0x4F31, 0x7500, 0}, // 1 End
	{0x5000, 0x5032, 0x9100, 0}, // 2 Down
	{0x5100, 0x5133, 0x7600, 0}, // 3 PgDn
	{0x5200, 0x5230, 0x9200, 0}, // 0 Ins
	{0x5300, 0x532E, 0x9300, 0}, // . Del
	{0xE00D, 0xE00D, 0xE00A, 0xA600}, // keypad Enter
	{0xE02F, 0xE02F, 0x9500, 0xA400}, // keypad /
	{0x372A, 0x372A, 0x9600, 0x3700}, // keypad *
	{0x4A2D, 0x4A2D, 0x8E00, 0x4A00}, // keypad -
	{0x4E2B, 0x4E2B, 0x9000, 0x4E00}, // keypad +
	{0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}, // Enter
	{0x011B, 0x011B, 0x011B, 0x0100}, // Esc
	{0x0E08, 0x0E08, 0x0E7F, 0x0E00}, // Backspace
	{0x0F09, 0x0F00, 0x9400, 0xA500}, // Tab
	{0x3920, 0x3920, 0x3920, 0x3920}, // Space
};

static_assert(sizeof variants / sizeof variants[0] == static_cast<std::size_t>(PcKey::Space) + 1,
	"one row for every key");

struct ControlCharacter {
	char unshifted;
	char shifted;
	std::uint8_t ascii;
};

constexpr ControlCharacter control_characters[] = {
	{'[', '{', 0x1B}, {'\\', '|', 0x1C}, {']', '}', 0x1D}, {'6', '^', 0x1E}, {'-', '_', 0x1F}, {'2', '@', 0x00},
};

} // namespace

bool is_keypad_digit(PcKey key)
{
	return key >= PcKey::Keypad7 && key <= PcKey::KeypadPeriod;
}

std::uint16_t key_word(PcKey key, Shifts shifts, bool num_lock)
{
	const Variants& v = variants[static_cast<std::size_t>(key)];
	if (shifts.alt) {
		return v.alt;
	}
	if (shifts.ctrl) {
		return v.ctrl;
	}
	const bool shifted = is_keypad_digit(key) ? shifts.shift != num_lock : shifts.shift;
	return shifted ? v.shift : v.normal;
}

std::uint16_t alt_key_word(std::uint8_t scan)
{
	if (scan >= 0x02 && scan <= 0x0D) {
		return static_cast<std::uint16_t>((scan - 0x02 + 0x78) << 8);
	}
	return static_cast<std::uint16_t>(scan << 8);
}

std::optional<std::uint8_t> control_character(std::uint32_t c)
{
	if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
		return static_cast<std::uint8_t>((c | 0x20) - 'a' + 1);
	}
	for (const ControlCharacter& control : control_characters) {
		if (c == static_cast<std::uint32_t>(control.unshifted) || c == static_cast<std::uint32_t>(control.shifted)) {
			return control.ascii;
		}
	}
	return std::nullopt;
}

} // namespace machine
