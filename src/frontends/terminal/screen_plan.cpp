#include "frontends/terminal/screen_plan.h"

#include <algorithm>

namespace terminal {

namespace {

// The layout of the frame in a part of the terminal: size at column left, row top.
Layout layout_in(Size terminal, Size part, Position at, machine::VideoMode mode)
{
	Layout layout = make_layout(part, mode);
	layout.terminal = terminal;
	if (!layout.too_small) {
		layout.left += at.column;
		layout.top += at.row;
	}
	return layout;
}

// Whether the frame shows whole in layout: not too small, and for text the rows that hold
// something fit the rows there are.
bool shows_whole(const Layout& layout, const machine::Frame& frame)
{
	if (layout.too_small) {
		return false;
	}
	if (frame.mode != machine::VideoMode::Text || layout.area.rows >= machine::TextRows) {
		return true;
	}
	return first_text_row(text_extent(*frame.cells, frame.cursor), layout.area.rows).has_value();
}

int cells_of(const Layout& layout)
{
	return layout.area.columns * layout.area.rows;
}

} // namespace

RowSpan used_rows(const Layout& layout, const machine::Frame& frame)
{
	if (layout.too_small) {
		const int row = layout.terminal.rows / 2;
		return {row, row};
	}
	if (frame.mode != machine::VideoMode::Text) {
		return {layout.top, layout.top + layout.area.rows - 1};
	}
	const TextExtent extent = text_extent(*frame.cells, frame.cursor);
	const int first = first_text_row(extent, layout.area.rows).value_or(0);
	// The text screen's rows from the top of the area down to the last that holds something.
	const int last = std::min(extent.last - first, layout.area.rows - 1);
	return {layout.top, layout.top + std::max(last, -1)};
}

ScreenPlan plan_screen(Size terminal, const machine::Frame& frame, bool inspector)
{
	ScreenPlan plan;
	const int bottom = terminal.rows - 1;
	if (inspector) {
		std::optional<ScreenPlan> best;
		const auto consider = [&](Size part, bool beside) {
			if (part.columns <= 0 || part.rows <= 0) {
				return;
			}
			ScreenPlan candidate;
			candidate.picture = layout_in(terminal, part, {0, 0}, frame.mode);
			if (!shows_whole(candidate.picture, frame)) {
				return;
			}
			const Layout& p = candidate.picture;
			// Beside: level with the picture's top; below: centred under it.
			candidate.grid = beside
				? Position{std::max(0, std::min(p.top, terminal.rows - GridSize.rows)), p.left + p.area.columns + GridGap}
				: Position{p.top + p.area.rows, p.left + std::max(0, (p.area.columns - GridSize.columns) / 2)};
			if (!best || cells_of(p) > cells_of(best->picture)) {
				best = candidate;
			}
		};
		if (terminal.rows >= GridSize.rows) {
			consider({terminal.columns - GridSize.columns - GridGap, terminal.rows}, true);
		}
		if (terminal.columns >= GridSize.columns) {
			consider({terminal.columns, terminal.rows - GridSize.rows}, false);
		}
		if (best) {
			plan = *best;
			// The rows below the grid, when the grid is lower than the picture beside it.
			const RowSpan picture = used_rows(plan.picture, frame);
			const int grid_last = plan.grid->row + GridSize.rows - 1;
			if (bottom > std::max(picture.last, grid_last)) {
				plan.status_row = bottom;
			}
			return plan;
		}
		plan.summary = true;
	}
	plan.picture = layout_in(terminal, terminal, {0, 0}, frame.mode);
	if (terminal.rows >= 2 && used_rows(plan.picture, frame).last < bottom) {
		plan.status_row = bottom;
	} else if (plan.summary && terminal.rows >= 2) {
		// The inspector asked for: the picture gives up its bottom row for the summary, where
		// it still shows whole without it.
		const Layout smaller = layout_in(terminal, {terminal.columns, terminal.rows - 1}, {0, 0}, frame.mode);
		if (shows_whole(smaller, frame)) {
			plan.picture = smaller;
			plan.status_row = bottom;
		}
	}
	return plan;
}

} // namespace terminal
