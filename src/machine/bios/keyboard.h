#pragma once
// The BIOS keyboard buffer: a ring of 16 words that holds 15 keys, each as scan code (high
// byte) and ASCII (low byte). Extended keys have ASCII 00h, or E0h for the grey keys of an
// enhanced keyboard. A key typed into a full buffer is lost. Ctrl-Break empties the buffer,
// stores 0000h and raises the break flag that DOS watches.

#include <array>
#include <cstdint>

namespace machine {

// What a key press delivers: a buffer word, or the break.
struct KeyPress {
	std::uint16_t word = 0;
	bool ctrl_break = false;
	friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

class KeyboardBuffer {
public:
	static constexpr int Capacity = 15;

	// False when the buffer was full and the key was dropped.
	bool type(const KeyPress& key);

	bool empty() const { return head_ == tail_; }
	int size() const { return (tail_ - head_ + Slots) % Slots; }
	std::uint16_t peek() const { return words_[static_cast<std::size_t>(head_)]; }
	std::uint16_t take();

	bool break_pending() const { return break_flag_; }
	void clear_break() { break_flag_ = false; }

private:
	static constexpr int Slots = Capacity + 1;
	std::array<std::uint16_t, Slots> words_{};
	int head_ = 0;
	int tail_ = 0;
	bool break_flag_ = false;
};

} // namespace machine
