/*
 * Holds checkpoints in a vector sorted by frame, which lets lookups search by halves. The caller
 * asks due() and then passes a checkpoint to keep(), which thins the vector until it is within
 * both limits; thinning also raises the spacing that due() goes by.
 */
#include "frontends/live/checkpoints.h"

#include <algorithm>
#include <utility>

namespace frontends {

namespace {

bool before(const Checkpoints::Kept& kept, std::uint64_t frame)
{
	return kept.run.frame() < frame;
}

} // namespace

// A spacing of zero would stay zero when doubled, and every frame would be due.
Checkpoints::Checkpoints(std::size_t limit, std::uint64_t spacing, std::size_t memory_limit)
	: limit_(std::max<std::size_t>(limit, 2)), spacing_(std::max<std::uint64_t>(spacing, 1)),
	  memory_limit_(memory_limit)
{
}

bool Checkpoints::due(std::uint64_t frame) const
{
	// Only checkpoints up to this frame count, not later ones. With one at 140 and a spacing of
	// 140, frame 279 is not due and 280 is.
	const Kept* newest = at_or_before(frame);
	return newest == nullptr || frame >= newest->run.frame() + spacing_;
}

void Checkpoints::keep(Kept kept)
{
	const auto at = std::lower_bound(kept_.begin(), kept_.end(), kept.run.frame(), before);
	// A checkpoint of the same frame is replaced, so frames stay unique.
	if (at != kept_.end() && at->run.frame() == kept.run.frame()) {
		*at = std::move(kept);
		return;
	}
	kept_.insert(at, std::move(kept));
	// One pass may not free enough memory, hence the loop; a single checkpoint stays even if it
	// exceeds the memory limit.
	while (kept_.size() > 1 && (kept_.size() >= limit_ || bytes() > memory_limit_)) {
		thin();
	}
}

void Checkpoints::thin()
{
	// The first stays where it is (moved onto itself, its vectors would be emptied).
	std::size_t to = 1;
	// Even positions survive: of five, those at 0, 2 and 4. The vector must not be empty, or the
	// resize would add a blank entry.
	for (std::size_t from = 2; from < kept_.size(); from += 2) {
		kept_[to++] = std::move(kept_[from]);
	}
	kept_.resize(to);
	spacing_ *= 2;
}

const Checkpoints::Kept* Checkpoints::at_or_before(std::uint64_t frame) const
{
	const auto after = std::upper_bound(kept_.begin(), kept_.end(), frame,
		[](std::uint64_t f, const Kept& kept) { return f < kept.run.frame(); });
	return after == kept_.begin() ? nullptr : &*(after - 1);
}

void Checkpoints::drop_from(machine::Ticks t)
{
	// Erasing through to the end relies on times rising with frames.
	const auto from = std::find_if(kept_.begin(), kept_.end(), [t](const Kept& kept) { return kept.run.time() >= t; });
	kept_.erase(from, kept_.end());
}

std::size_t Checkpoints::bytes() const
{
	std::size_t total = kept_.capacity() * sizeof(Kept);
	const machine::VideoMemory* last_video = nullptr;
	const machine::TextCells* last_text = nullptr;
	for (const Kept& kept : kept_) {
		total += kept.run.bytes();
		// Video memory is shared by neighbours: those between were taken over it too.
		if (kept.run.video_memory() != last_video) {
			last_video = kept.run.video_memory();
			total += sizeof(machine::VideoMemory);
		}
		if (kept.run.text_cells() != last_text) {
			last_text = kept.run.text_cells();
			total += sizeof(machine::TextCells);
		}
	}
	return total;
}

} // namespace frontends
