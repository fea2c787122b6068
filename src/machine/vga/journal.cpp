#include "machine/vga/journal.h"

#include <algorithm>

#include "machine/vga/frame.h"

namespace machine {

BeamPosition first_shown(Ticks at, VideoMode mode)
{
	auto line = static_cast<int>(at / TicksPerLine);
	const Ticks into_line = at % TicksPerLine;
	int dot = 0;
	int visible = VisibleDots;
	if (mode == VideoMode::Text) {
		// Text dot d begins at 40 d / 9 ticks into the line.
		dot = static_cast<int>((into_line * 9 + 39) / 40);
		visible = TextVisibleDots;
	} else {
		dot = static_cast<int>((into_line + TicksPerDot - 1) / TicksPerDot);
	}
	if (dot >= visible) {
		++line;
		dot = 0;
	}
	return {line, dot};
}

void DacJournal::start(const Dac& dac, Ticks scan_begin)
{
	started_ = true;
	scan_begin_ = scan_begin;
	start_ = dac;
	changes_.clear();
}

namespace {

// expand_level of every six-bit level: a write is journalled for every colour register the
// program sets.
constexpr std::array<std::uint8_t, 64> expanded_levels = [] {
	std::array<std::uint8_t, 64> levels{};
	for (std::size_t level = 0; level < levels.size(); ++level) {
		levels[level] = expand_level(static_cast<std::uint8_t>(level));
	}
	return levels;
}();

} // namespace

void DacJournal::colour_written(Ticks now, const DacTransfer& transfer)
{
	changes_.push_back(DacChange{now - scan_begin_, false, transfer.index,
		Rgb{expanded_levels[transfer.rgb.red & 63], expanded_levels[transfer.rgb.green & 63],
			expanded_levels[transfer.rgb.blue & 63]}});
}

void DacJournal::mask_written(Ticks now, std::uint8_t mask)
{
	changes_.push_back(DacChange{now - scan_begin_, true, mask, {}});
}

std::span<const DacChange> DacJournal::visible_changes() const
{
	// In time order: the ones that show are those up to the last visible dot.
	const auto end = std::partition_point(changes_.begin(), changes_.end(),
		[](const DacChange& change) { return change.at <= LastVisibleTick; });
	return {changes_.data(), static_cast<std::size_t>(end - changes_.begin())};
}

} // namespace machine
