/*
 * Moves the ring's indices modulo Slots: type writes at the tail, take reads at the head.
 */
#include "machine/bios/keyboard.h"

namespace machine {

bool KeyboardBuffer::type(const KeyPress& key)
{
	if (key.ctrl_break) {
		head_ = tail_;
		break_flag_ = true;
	}
	const int next = (tail_ + 1) % Slots;
	if (next == head_) {
		return false;
	}
	words_[static_cast<std::size_t>(tail_)] = key.word;
	tail_ = next;
	return true;
}

// Needs a non-empty buffer: on an empty one the head would pass the tail and size() become 15.
std::uint16_t KeyboardBuffer::take()
{
	const std::uint16_t word = words_[static_cast<std::size_t>(head_)];
	head_ = (head_ + 1) % Slots;
	return word;
}

} // namespace machine
