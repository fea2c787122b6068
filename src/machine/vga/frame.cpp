/*
 * Turns the adapter's state into a Frame, and a Frame into palette indices or packed colours. The
 * compose_frame overloads build on one another: the plain one takes the state as it stands, the
 * next goes back to the DAC as it was at the frame's start and lists the changes since, the last
 * adds mode sets, blanking and memory changed under the beam. Drawing in colour goes through
 * render_picture to render_scan, which replays those changes in beam order while it walks the
 * output rows. Its scratch buffers are thread_local, so they are reused from one call to the next.
 */
#include "machine/vga/frame.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "machine/vga/font.h"

namespace machine {

// The frame has no changes of its own here: the palette as it stands serves for the whole picture.
// In text mode cells points into vga, so vga must outlive the frame and keep its text until the
// frame is drawn.
Frame compose_frame(const Vga& vga, std::uint64_t number, Ticks time)
{
	Frame frame;
	frame.number = number;
	frame.time = time;
	frame.mode = vga.mode;
	for (int i = 0; i < 256; ++i) {
		const Rgb& level = vga.dac.entry(i);
		frame.colours[static_cast<std::size_t>(i)] = {
			expand_level(level.red), expand_level(level.green), expand_level(level.blue)};
	}
	frame.pixel_mask = vga.dac.pixel_mask();
	if (vga.mode == VideoMode::Graphics) {
		frame.pixels = vga.graphics();
	} else {
		frame.cells = &vga.text;
		frame.cursor = vga.cursor;
		// The cursor is on for frames 0 to 15 and off for 16 to 31; blinking characters run at
		// half that rate, on for 0 to 31 and off for 32 to 63.
		frame.cursor_shown = (number / 16) % 2 == 0;
		frame.blink_shown = (number / 32) % 2 == 0;
	}
	return frame;
}

Frame compose_frame(const Vga& vga, const DacJournal& journal, std::uint64_t number, Ticks time)
{
	if (!journal.started()) {
		return compose_frame(vga, number, time);
	}
	Frame frame = compose_frame(vga, number, time);
	// The DAC now holds the colours the frame ended with. A replay has to begin from those it
	// started with, or the top of the picture would already show writes made further down.
	const Dac& start = journal.at_start();
	for (int i = 0; i < 256; ++i) {
		const Rgb& level = start.entry(i);
		frame.colours[static_cast<std::size_t>(i)] = {
			expand_level(level.red), expand_level(level.green), expand_level(level.blue)};
	}
	frame.pixel_mask = start.pixel_mask();
	frame.changes = journal.visible_changes();
	return frame;
}

Frame compose_frame(const Vga& vga, const DacJournal& journal, VideoJournal& video, std::uint64_t number, Ticks time)
{
	Frame frame = compose_frame(vga, journal, number, time);
	if (!video.started()) {
		return frame;
	}
	frame.mode = video.mode();
	frame.blank_from = video.blank_from();
	if (frame.blank_from != NeverBlank) {
		// The DAC's writes after the screen went blank do not show.
		const auto shown = std::partition_point(frame.changes.begin(), frame.changes.end(),
			[&](const DacChange& change) { return change.at < frame.blank_from; });
		// The search needs the changes in time order. With writes at 100, 200 and 300 and the
		// blank at 200, only the first is kept, as a write at the very moment of the blank is
		// dropped too.
		frame.changes = frame.changes.first(static_cast<std::size_t>(shown - frame.changes.begin()));
	}
	// The journal's mode can differ from vga.mode, on which the first overload based its choice,
	// so the cursor and blink phases are worked out again for text.
	if (frame.mode == VideoMode::Text) {
		if (video.mode_set_in_frame()) {
			frame.cursor = video.cursor_at_mode_set();
		}
		frame.cursor_shown = (number / 16) % 2 == 0;
		frame.blink_shown = (number / 32) % 2 == 0;
	}
	// Comes after the mode, cursor and phases are settled, since the scan is given them; what it
	// returns replaces the pixels and cells taken from vga.
	const VideoJournal::Scanned scanned = video.scan(frame.cursor, frame.cursor_shown, frame.blink_shown);
	frame.pixels = scanned.pixels;
	frame.cells = scanned.cells;
	frame.scanlines = scanned.scanlines;
	return frame;
}

// Writes nine indices to out for scanline y of one cell; y must be 0 to 15, a row of the glyph.
// For the word 1F41h the character is 41h and the attribute 1Fh, so the foreground is palette
// entry 15 and the background entry 1.
void render_cell_line(std::uint16_t word, int row, int column, int y, const Cursor& cursor, bool cursor_shown,
	bool blink_shown, std::uint8_t mask, std::uint8_t* out)
{
	const auto character = static_cast<std::uint8_t>(word & 0xFF);
	const auto attribute = static_cast<std::uint8_t>(word >> 8);
	const auto foreground = static_cast<std::uint8_t>(TextAttributePalette[attribute & 0x0F] & mask);
	const auto background = static_cast<std::uint8_t>(TextAttributePalette[(attribute >> 4) & 0x07] & mask);
	// Attribute bit 7 means blink and is therefore left out of the background, which has only
	// three bits. In the off phase the glyph's bits are taken as zero, but a cursor line still
	// shows in the foreground colour.
	const bool hidden = (attribute & 0x80) != 0 && !blink_shown;
	const bool line_graphic = character >= 0xC0 && character <= 0xDF;
	const bool cursor_line = cursor_shown && row == cursor.row && column == cursor.column && y >= cursor.first_line
		&& y <= cursor.last_line;
	const std::uint8_t bits = hidden ? 0 : vga_font_8x16[character][y];
	for (int x = 0; x < 8; ++x) {
		const bool on = cursor_line || ((bits >> (7 - x)) & 1) != 0;
		out[x] = on ? foreground : background;
	}
	// The font has eight pixels a row. Characters C0h to DFh repeat the eighth in the ninth column
	// so that horizontal lines join across cells; for the others it is background unless the
	// cursor covers it.
	const bool ninth = cursor_line || (line_graphic && (bits & 1) != 0);
	out[8] = ninth ? foreground : background;
}

namespace {

void render_text(const Frame& frame, std::uint8_t* out)
{
	const int width = frame.width();
	for (int row = 0; row < TextRows; ++row) {
		for (int column = 0; column < TextColumns; ++column) {
			const std::uint16_t cell = (*frame.cells)[static_cast<std::size_t>(row * TextColumns + column)];
			for (int y = 0; y < CellHeight; ++y) {
				render_cell_line(cell, row, column, y, frame.cursor, frame.cursor_shown, frame.blink_shown,
					frame.pixel_mask, out + (row * CellHeight + y) * width + column * CellWidth);
			}
		}
	}
}

} // namespace

// Writes the frame's indices with its starting pixel mask applied; the changes during the frame
// play no part. out must have room for the whole picture in the frame's mode.
void render_indices(const Frame& frame, std::uint8_t* out)
{
	if (frame.mode == VideoMode::Text) {
		render_text(frame, out);
		return;
	}
	const int count = GraphicsWidth * GraphicsHeight;
	if (frame.pixel_mask == 0xFF) {
		std::memcpy(out, frame.pixels, static_cast<std::size_t>(count));
		return;
	}
	for (int i = 0; i < count; ++i) {
		out[i] = static_cast<std::uint8_t>(frame.pixels[i] & frame.pixel_mask);
	}
}

namespace {

// The largest size the frame can need, from where its changes land: 640 dots across when one
// lands between the two dots of a pixel, 400 scanlines when one lands elsewhere than at the
// start of a line's first scanline or the memory changed under the beam.
PictureSize largest_size(const Frame& frame)
{
	bool pixels_split = false;
	bool pairs_differ = frame.scanlines != nullptr;
	const auto lands = [&](Ticks at) {
		const BeamPosition shown = first_shown(at, frame.mode);
		pixels_split = pixels_split || (shown.dot & 1) != 0;
		pairs_differ = pairs_differ || (shown.line & 1) != 0 || shown.dot != 0;
	};
	for (const DacChange& change : frame.changes) {
		lands(change.at);
	}
	if (frame.blank_from != NeverBlank) {
		lands(frame.blank_from);
	}
	return {pixels_split ? VisibleDots : GraphicsWidth, pixels_split || pairs_differ ? VisibleLines : GraphicsHeight};
}

} // namespace

// Gives the smallest of the candidate sizes that loses nothing, and leaves out resized to match.
// The size worked out from the changes is only an upper bound, as a change may touch a colour that
// no pixel there uses, so the picture is drawn at that size and then compared.
PictureSize render_exact(const Frame& frame, std::vector<std::uint32_t>& out)
{
	if (frame.mode == VideoMode::Text || frame.one_palette()) {
		const PictureSize size{frame.width(), frame.height()};
		out.resize(static_cast<std::size_t>(size.width * size.height));
		render_picture(frame, size.width, size.height, out.data());
		return size;
	}
	PictureSize size = largest_size(frame);
	out.resize(static_cast<std::size_t>(size.width * size.height));
	render_picture(frame, size.width, size.height, out.data());
	// Then half as wide when the two dots of every pixel show one colour, half as tall when
	// the two scanlines of every line do: each pixel kept is the dot under its centre.
	const auto row = [&](int y) { return out.data() + static_cast<std::ptrdiff_t>(y) * size.width; };
	if (size.width == VisibleDots) {
		bool pairs = true;
		for (int y = 0; y < size.height && pairs; ++y) {
			const std::uint32_t* dot = row(y);
			std::uint32_t differ = 0;
			for (int x = 0; x < size.width; x += 2) {
				// Differences are gathered over the whole row and tested once at its end, which
				// keeps branches out of the inner loop.
				differ |= dot[x] ^ dot[x + 1];
			}
			pairs = differ == 0;
		}
		if (pairs) {
			for (int y = 0; y < size.height; ++y) {
				const std::uint32_t* from = row(y);
				std::uint32_t* to = out.data() + static_cast<std::ptrdiff_t>(y) * GraphicsWidth;
				for (int x = 0; x < GraphicsWidth; ++x) {
					// Packing in place works because the write position never passes the read
					// position. The odd dot is the one render_scan picks at 320 across: column 0
					// shows dot 1, column 1 dot 3.
					to[x] = from[2 * x + 1];
				}
			}
			// row reads size.width at each call, so the width changes only once all rows are
			// packed, and before the height test below, which needs the new stride.
			size.width = GraphicsWidth;
		}
	}
	if (size.height == VisibleLines) {
		const auto bytes = static_cast<std::size_t>(size.width) * sizeof(std::uint32_t);
		bool pairs = true;
		for (int y = 0; y < size.height && pairs; y += 2) {
			pairs = std::memcmp(row(y), row(y + 1), bytes) == 0;
		}
		if (pairs) {
			for (int y = 0; y < GraphicsHeight; ++y) {
				std::memcpy(row(y), row(2 * y + 1), bytes);
			}
			size.height = GraphicsHeight;
		}
	}
	out.resize(static_cast<std::size_t>(size.width * size.height));
	return size;
}

// Costs a full render when the palette changes within the frame, because the answer depends on the
// pixels drawn.
PictureSize exact_size(const Frame& frame)
{
	if (frame.mode == VideoMode::Text || frame.one_palette()) {
		return {frame.width(), frame.height()};
	}
	thread_local std::vector<std::uint32_t> picture;
	return render_exact(frame, picture);
}

namespace {

// The 256 colours as the beam meets them, the pixel mask folded in: live[i] shows index i.
class LiveColours {
public:
	LiveColours(const std::array<Rgb, 256>& colours, std::uint8_t mask) : mask_(mask)
	{
		for (std::size_t i = 0; i < 256; ++i) {
			registers_[i] = pack_opaque(colours[i]);
		}
		fold();
	}

	// Changes must come in time order. For a mask change, index carries the new mask and the
	// colour is not used.
	void apply(const DacChange& change)
	{
		if (change.pixel_mask) {
			mask_ = change.index;
			fold();
			return;
		}
		const std::uint32_t colour = pack_opaque(change.colour);
		registers_[change.index] = colour;
		if (mask_ == 0xFF) {
			live_[change.index] = colour;
			return;
		}
		for (std::size_t i = 0; i < 256; ++i) {
			// With mask 0Fh a write to register 3 shows at indices 03h, 13h, 23h and so on. A
			// write to register 13h shows nowhere, but registers_ keeps it for a later mask that
			// lets it through.
			if ((i & mask_) == change.index) {
				live_[i] = colour;
			}
		}
	}

	// The screen is off from here: every index shows black.
	void blank() { live_.fill(0xFF000000u); }

	const std::uint32_t* table() const { return live_.data(); }

private:
	void fold()
	{
		for (std::size_t i = 0; i < 256; ++i) {
			live_[i] = registers_[i & mask_];
		}
	}

	std::array<std::uint32_t, 256> registers_{};
	std::array<std::uint32_t, 256> live_{};
	std::uint8_t mask_;
};

// out[i] = table[in[i]]: eight indices in one load, then eight independent lookups, which
// keeps the table's loads in flight together.
void look_up(const std::uint8_t* in, int count, const std::uint32_t* table, std::uint32_t* out)
{
	int i = 0;
	for (; i + 8 <= count; i += 8) {
		std::uint64_t v;
		std::memcpy(&v, in + i, sizeof v);
		for (int k = 0; k < 8; ++k) {
			// Byte k of the load is in[i + k] on a little-endian host.
			out[i + k] = table[(v >> (8 * k)) & 0xFF];
		}
	}
	for (; i < count; ++i) {
		out[i] = table[in[i]];
	}
}

// out[2i] = out[2i + 1] = table[in[i]], each colour stored as one pair.
void look_up_doubled(const std::uint8_t* in, int count, const std::uint32_t* table, std::uint32_t* out)
{
	const auto pair = [&](int i, std::uint8_t index) {
		const std::uint64_t colour = table[index];
		const std::uint64_t both = colour | colour << 32;
		std::memcpy(out + 2 * i, &both, sizeof both);
	};
	int i = 0;
	for (; i + 8 <= count; i += 8) {
		std::uint64_t v;
		std::memcpy(&v, in + i, sizeof v);
		for (int k = 0; k < 8; ++k) {
			pair(i + k, static_cast<std::uint8_t>(v >> (8 * k)));
		}
	}
	for (; i < count; ++i) {
		pair(i, in[i]);
	}
}

} // namespace

struct BeamColours::State {
	explicit State(const Frame& frame) : colours(frame.colours, frame.pixel_mask) {}
	LiveColours colours;
	// The first change not yet applied.
	std::size_t next = 0;
	bool blanked = false;
};

BeamColours::BeamColours(const Frame& frame) : frame_(frame), state_(std::make_unique<State>(frame)) {}

BeamColours::~BeamColours() = default;

const std::uint32_t* BeamColours::at(int line, int dot)
{
	const std::span<const DacChange> changes = frame_.changes;
	while (state_->next < changes.size()) {
		const BeamPosition shown = first_shown(changes[state_->next].at, frame_.mode);
		if (shown.line > line || (shown.line == line && shown.dot > dot)) {
			break;
		}
		state_->colours.apply(changes[state_->next++]);
	}
	// Blanking waits until the changes have run out, since a colour applied after it would light
	// its index again.
	if (!state_->blanked && state_->next == changes.size() && frame_.blank_from != NeverBlank) {
		const BeamPosition blank = first_shown(frame_.blank_from, frame_.mode);
		if (blank.line < line || (blank.line == line && blank.dot <= dot)) {
			state_->colours.blank();
			state_->blanked = true;
		}
	}
	return state_->colours.table();
}

void render_picture(const Frame& frame, int width, int height, std::uint32_t* out)
{
	Scan scan{frame.mode, frame.pixels, &frame.colours, frame.pixel_mask, frame.changes};
	scan.blank_from = frame.blank_from;
	thread_local std::vector<std::uint8_t> text_dots;
	if (frame.scanlines != nullptr) {
		scan.indices = frame.scanlines;
		scan.per_scanline = true;
	} else if (frame.mode == VideoMode::Text) {
		// The cells' indices before the pixel mask, which is applied as the beam meets it.
		Frame unmasked = frame;
		// Masking here would fix the starting mask into the indices, and a mask change during the
		// frame could not bring the lost bits back.
		unmasked.pixel_mask = 0xFF;
		text_dots.resize(static_cast<std::size_t>(TextVisibleDots * VisibleLines));
		render_indices(unmasked, text_dots.data());
		scan.indices = text_dots.data();
	}
	render_scan(scan, width, height, out);
}

// Draws at any positive size by sampling, and works through the output in beam order so that each
// change is applied once.
void render_scan(const Scan& scan, int width, int height, std::uint32_t* out)
{
	const bool text = scan.mode == VideoMode::Text;
	const int dots = text ? TextVisibleDots : VisibleDots;
	// The indices the beam reads: mode 13h's pixels are two dots by two scanlines, or two dots
	// by one with a row for each scanline.
	const int shift = text ? 0 : 1;
	const int line_shift = text || scan.per_scanline ? 0 : 1;
	const int source_width = text ? TextVisibleDots : GraphicsWidth;
	const std::uint8_t* source = scan.indices;

	// Each output column shows the dot under its centre.
	thread_local std::vector<int> column_dot;
	thread_local std::vector<int> column_source;
	column_dot.resize(static_cast<std::size_t>(width));
	column_source.resize(static_cast<std::size_t>(width));
	for (int x = 0; x < width; ++x) {
		// At 320 columns in mode 13h, column 0 shows dot 1 and column 319 dot 639; the shift then
		// gives source pixels 0 and 319.
		const int dot = (2 * x + 1) * dots / (2 * width);
		column_dot[static_cast<std::size_t>(x)] = dot;
		column_source[static_cast<std::size_t>(x)] = dot >> shift;
	}
	const bool one_to_one = width == source_width;
	const bool doubled = width == 2 * source_width;

	LiveColours colours(*scan.colours, scan.pixel_mask);
	const std::span<const DacChange> changes = scan.changes;
	std::size_t next = 0;
	// After the writes, the screen going blank (which comes after all of them), if it does.
	bool blank_pending = scan.blank_from != NeverBlank;
	// Where the next change first shows, in dots from the top left; past the end for none.
	const auto next_at = [&]() -> long {
		if (next == changes.size() && !blank_pending) {
			// This lies beyond the end of the last scanline, so the comparisons below need no
			// separate test for having run out.
			return static_cast<long>(dots) * (VisibleLines + 1);
		}
		const BeamPosition at = first_shown(next == changes.size() ? scan.blank_from : changes[next].at, scan.mode);
		return static_cast<long>(at.line) * dots + at.dot;
	};
	const auto apply_next = [&]() {
		if (next < changes.size()) {
			colours.apply(changes[next++]);
		} else {
			colours.blank();
			blank_pending = false;
		}
	};
	long change_at = next_at();

	// Draws columns from up to but not including until with the colours as they are now.
	const auto span = [&](const std::uint8_t* row, std::uint32_t* to, int from, int until) {
		const std::uint32_t* table = colours.table();
		if (from >= until) {
			return;
		}
		if (one_to_one) {
			look_up(row + from, until - from, table, to + from);
		} else if (doubled) {
			// Pairs must start on an even column. For columns 5 to 8, column 5 is drawn alone from
			// pixel 2, 6 and 7 as a pair from pixel 3, and 8 alone from pixel 4.
			if ((from & 1) != 0) {
				to[from] = table[row[from >> 1]];
				++from;
			}
			const int pairs = (until - from) / 2;
			look_up_doubled(row + (from >> 1), pairs, table, to + from);
			if (from + 2 * pairs < until) {
				to[until - 1] = table[row[(until - 1) >> 1]];
			}
		} else {
			for (int x = from; x < until; ++x) {
				to[x] = table[row[column_source[static_cast<std::size_t>(x)]]];
			}
		}
	};

	int last_line = -1;
	bool last_split = false;
	for (int y = 0; y < height; ++y) {
		std::uint32_t* row_out = out + static_cast<std::ptrdiff_t>(y) * width;
		const int line = (2 * y + 1) * VisibleLines / (2 * height);
		if (line == last_line) {
			std::memcpy(row_out, row_out - width, static_cast<std::size_t>(width) * sizeof *out);
			continue;
		}
		const long line_start = static_cast<long>(line) * dots;
		bool changed = false;
		// Also catches up with changes that fell on scanlines the output height skips.
		while (change_at <= line_start) {
			apply_next();
			change_at = next_at();
			changed = true;
		}
		const std::uint8_t* row = source + static_cast<std::ptrdiff_t>(line >> line_shift) * source_width;
		// The row above can be copied only if it reads the same source row and no colour changed
		// before or within this line. A split row is ruled out because its left part was drawn
		// with older colours.
		const bool same_as_last = last_line >= 0 && !changed && !last_split
			&& (line >> line_shift) == (last_line >> line_shift)
			&& change_at >= line_start + dots;
		last_line = line;
		if (same_as_last) {
			std::memcpy(row_out, row_out - width, static_cast<std::size_t>(width) * sizeof *out);
			continue;
		}
		int x = 0;
		last_split = false;
		while (change_at < line_start + dots) {
			const auto dot = static_cast<int>(change_at - line_start);
			int until = x;
			// Stops at the first column whose dot the change reaches. At 320 columns a change at
			// dot 40 leaves columns 0 to 19 (dots 1 to 39) in the old colours and starts the new
			// ones at column 20, dot 41.
			while (until < width && column_dot[static_cast<std::size_t>(until)] < dot) {
				++until;
			}
			span(row, row_out, x, until);
			x = until;
			apply_next();
			change_at = next_at();
			last_split = true;
		}
		span(row, row_out, x, width);
	}
}

} // namespace machine
