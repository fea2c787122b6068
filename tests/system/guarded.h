#pragma once
// An object with guard bytes on both sides, to show that a routine given it wrote nothing
// outside it.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace system_test {

template <typename Body, std::size_t GuardBytes, std::uint8_t Guard>
struct Guarded {
	std::uint8_t before[GuardBytes];
	Body body;
	std::uint8_t after[GuardBytes];

	Guarded()
	{
		std::memset(before, Guard, sizeof before);
		std::memset(after, Guard, sizeof after);
	}
	// The references of the tests' own guarded types point into the object itself.
	Guarded(const Guarded&) = delete;
	Guarded& operator=(const Guarded&) = delete;

	bool guards_intact() const
	{
		for (std::size_t i = 0; i < GuardBytes; ++i) {
			if (before[i] != Guard || after[i] != Guard) {
				return false;
			}
		}
		return true;
	}
};

} // namespace system_test
