#pragma once
// Where a run's phases begin, as the machine sees the program move from one to the next:
// at a mode set, at a key read, and when a key test first answers that a key is waiting
// after answering that none was (a loop that runs until a key comes has just ended). The
// time controls go back to the start of the phase a frame is in.

#include <cstdint>
#include <vector>

#include "machine/observer.h"

namespace frontends {

class PhaseLog : public machine::Observer {
public:
	void mode_set(const machine::Machine& machine, std::uint16_t ax, bool done) override;
	void key_read(machine::Ticks t, std::uint8_t code) override;
	void key_test(machine::Ticks t, bool waiting) override;

	// The first frame of every phase begun so far, in order (the first phase begins at 0).
	const std::vector<std::uint64_t>& starts() const { return starts_; }
	// The first frame of the phase frame is in.
	std::uint64_t start_of(std::uint64_t frame) const;

private:
	void begin(machine::Ticks t);

	std::vector<std::uint64_t> starts_{0};
	bool last_test_waiting_ = true;
};

} // namespace frontends
