#include "frontends/outputs/temporaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace frontends {

namespace {

// A run writes a handful of files at once: the trace, a recording or two being encoded in the
// background, a screenshot.
constexpr int Slots = 32;

enum : int { Free, Filling, Noted };

struct Slot {
	std::atomic<int> state{Free};
	int folder = -1;
	char name[NAME_MAX + 1];
};

Slot slots[Slots];

} // namespace

int note_temporary(int folder, const std::string& name)
{
	if (name.size() > NAME_MAX) {
		return -1;
	}
	for (int i = 0; i < Slots; ++i) {
		int expected = Free;
		if (slots[i].state.compare_exchange_strong(expected, Filling)) {
			slots[i].folder = folder;
			std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
			slots[i].state.store(Noted);
			return i;
		}
	}
	return -1;
}

void forget_temporary(int slot)
{
	if (slot >= 0 && slot < Slots) {
		slots[slot].state.store(Free);
	}
}

void remove_temporaries()
{
	for (Slot& slot : slots) {
		if (slot.state.load() == Noted) {
			::unlinkat(slot.folder, slot.name, 0);
		}
	}
}

} // namespace frontends
