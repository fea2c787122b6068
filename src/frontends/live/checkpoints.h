#pragma once
// The checkpoints of a live run: the whole run kept at a frame's hand-over every few seconds
// of emulated time as it goes (machine/checkpoint.h), so that going back takes up the run
// from the nearest one before the frame wanted instead of from power-on. Bounded: when the
// limit is reached every other one is dropped and the spacing doubles, so that they cover
// any length of run in the same memory, going back costing at most a spacing's worth of
// running. Video memory that did not change from one checkpoint to the next is held once.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "machine/checkpoint.h"

namespace frontends {

class Checkpoints {
public:
	// What puts back some state of the host's that follows the run (an observer's), as it was
	// when the checkpoint was taken.
	using PutBack = std::function<void()>;
	struct Kept {
		machine::Checkpoint run;
		std::vector<PutBack> put_back;
	};

	// 2 s of frames apart at first; 2,048 of them cover 68 minutes before the first thinning,
	// and 18 hours at 32 s apart. The show's take about 10 KB each (its video memory changes
	// only while it draws), so the count is what thins them; a program that changed its
	// video memory all the time would reach the memory limit first.
	static constexpr std::size_t DefaultLimit = 2048;
	static constexpr std::size_t DefaultMemoryLimit = std::size_t{32} << 20;
	static constexpr std::uint64_t DefaultSpacing = 140;

	explicit Checkpoints(std::size_t limit = DefaultLimit, std::uint64_t spacing = DefaultSpacing,
		std::size_t memory_limit = DefaultMemoryLimit);

	// Whether a checkpoint is due at frame: none is kept at it or less than a spacing before it.
	bool due(std::uint64_t frame) const;
	// Kept in the order of its frame; every other one dropped and the spacing doubled when
	// either limit is reached (the first one always stays).
	void keep(Kept kept);
	// The newest one at or before frame, if any.
	const Kept* at_or_before(std::uint64_t frame) const;
	// Drops those taken at or after emulated time t: the run they hold is no longer the one
	// that goes on from there (keys came or went).
	void drop_from(machine::Ticks t);
	void clear() { kept_.clear(); }

	const std::vector<Kept>& kept() const { return kept_; }
	std::uint64_t spacing() const { return spacing_; }
	std::size_t limit() const { return limit_; }
	std::size_t memory_limit() const { return memory_limit_; }
	// The memory they hold, video memory shared between them counted once.
	std::size_t bytes() const;

private:
	void thin();

	std::size_t limit_;
	std::uint64_t spacing_;
	std::size_t memory_limit_;
	std::vector<Kept> kept_;
};

} // namespace frontends
