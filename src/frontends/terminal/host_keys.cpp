/*
 * Keeps the host keys in one table that both the lookup and the help read, so the two cannot
 * disagree.
 */
#include "frontends/terminal/host_keys.h"

#include <array>

namespace terminal {

namespace {

constexpr std::array<HostKeyEntry, 6> table = {{
	{HostKey::Help, 0x3B00, "F1", "show or hide the host keys"},
	{HostKey::Pause, 0x3C00, "F2", "pause, until F2 again or a key meant for the PC"},
	{HostKey::FastForward, 0x3D00, "F3", "fast forward on and off"},
	{HostKey::Screenshot, 0x3E00, "F4", "save a screenshot"},
	{HostKey::Record, 0x5700, "Shift+F4", "start or stop a recording"},
	{HostKey::Inspector, 0x8600, "F12", "show or hide the inspector"},
}};

} // namespace

std::span<const HostKeyEntry> host_key_table()
{
	return table;
}

std::optional<HostKey> host_key(std::uint16_t word)
{
	// The whole word is compared, scan code and ASCII, so F4 (3E00h) and Shift+F4 (5700h) find
	// different entries.
	for (const HostKeyEntry& entry : table) {
		if (entry.word == word) {
			return entry.key;
		}
	}
	return std::nullopt;
}

} // namespace terminal
