#pragma once
// Memory with canaries on both sides, to show that a routine wrote nothing outside what it
// was given.

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace fuzz {

template <std::size_t Size>
struct Guarded {
	static constexpr std::uint8_t Canary = 0xC5;
	std::uint8_t before[256];
	std::uint8_t body[Size];
	std::uint8_t after[256];

	Guarded()
	{
		std::memset(before, Canary, sizeof before);
		std::memset(after, Canary, sizeof after);
	}

	void check() const
	{
		for (std::size_t i = 0; i < sizeof before; ++i) {
			if (before[i] != Canary || after[i] != Canary) {
				std::abort();
			}
		}
	}
};

// Stops the run at a broken promise, so the fuzzer reports the input.
inline void require(bool condition)
{
	if (!condition) {
		std::abort();
	}
}

// Reads the input a few bytes at a time; past its end, zeros.
class Input {
public:
	Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
	std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
	std::int16_t int16()
	{
		const auto low = byte();
		return static_cast<std::int16_t>(static_cast<std::uint16_t>(byte() << 8 | low));
	}
	std::size_t left() const { return size_ - at_; }
	const std::uint8_t* rest() const { return data_ + at_; }

private:
	const std::uint8_t* data_;
	std::size_t size_;
	std::size_t at_ = 0;
};

} // namespace fuzz
