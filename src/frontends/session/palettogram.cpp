/*
 * Collects a run's palette one column at a time and draws it as an annotated picture. With frames
 * taken in sequence, column i holds the colours of frame first_frame_ + i * stride_; when the
 * columns outgrow the limit, every other one goes and the stride doubles. Mode changes are noted
 * even at frames that get no column. Drawing only reads this state: the two column lookups turn
 * frame numbers and times into columns, so the mode lines, key marks and second ticks line up with
 * the grid.
 */
#include "frontends/session/palettogram.h"

#include <algorithm>
#include <string_view>

#include "frontends/picture/png_image.h"
#include "machine/vga/font.h"

namespace frontends {

namespace {

constexpr std::uint32_t Background = 0xFF202020;
constexpr std::uint32_t Text = 0xFFC0C0C0;
constexpr std::uint32_t KeyMark = 0xFFFFFF00;
constexpr std::uint32_t SecondMark = 0xFFA0A0A0;
constexpr std::uint32_t ModeMark = 0xFF00C0FF;

constexpr int GlyphWidth = 8;
constexpr int GlyphHeight = 16;
constexpr int RightMargin = 8;
// Below the registers: the seconds' ticks and their labels, then the legend's lines.
constexpr int TickHeight = 4;
constexpr int LabelledTickHeight = 7;
// A labelled tick's number starts 9 pixels below the grid and is 16 high, so it ends at 25, just
// clear of the legend.
constexpr int BelowGrid = 26;
constexpr int LegendLine = 18;
constexpr int LegendLines = 3;
constexpr int BottomMargin = 4;

class Canvas {
public:
	Canvas(int width, int height)
		: width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), Background)
	{
	}

	void put(int x, int y, std::uint32_t colour)
	{
		if (x >= 0 && y >= 0 && x < width_ && y < height_) {
			pixels_[static_cast<std::size_t>(y * width_ + x)] = colour;
		}
	}

	void fill(int x, int y, int w, int h, std::uint32_t colour)
	{
		for (int row = y; row < y + h; ++row) {
			for (int column = x; column < x + w; ++column) {
				put(column, row, colour);
			}
		}
	}

	// Text in the VGA's own font, from x, y (its top left); returns where it ends.
	int text(int x, int y, std::string_view text, std::uint32_t colour)
	{
		for (const char c : text) {
			const auto& glyph = machine::vga_font_8x16[static_cast<unsigned char>(c)];
			for (int row = 0; row < GlyphHeight; ++row) {
				for (int bit = 0; bit < GlyphWidth; ++bit) {
					// The top bit is the leftmost dot; clear bits leave what is underneath.
					if ((glyph[row] & (0x80 >> bit)) != 0) {
						put(x + bit, y + row, colour);
					}
				}
			}
			x += GlyphWidth;
		}
		return x;
	}

	int width() const { return width_; }
	int height() const { return height_; }
	std::vector<std::uint32_t> take() { return std::move(pixels_); }

private:
	int width_;
	int height_;
	std::vector<std::uint32_t> pixels_;
};

int text_width(std::string_view text)
{
	return static_cast<int>(text.size()) * GlyphWidth;
}

std::string mode_name(machine::VideoMode mode)
{
	return mode == machine::VideoMode::Graphics ? "13h" : "03h";
}

// The first frame shown at or after emulated time t.
std::uint64_t first_frame_at(machine::Ticks t)
{
	if (t <= machine::FirstFrameAt) {
		return 0;
	}
	// Rounds up: one tick after the first frame's time gives frame 1, exactly one frame later
	// still gives 1, and a tick more gives 2.
	return (t - machine::FirstFrameAt + machine::TicksPerFrame - 1) / machine::TicksPerFrame;
}

} // namespace

void Palettogram::frame(const machine::Frame& frame)
{
	if (!columns_.empty() && frame.number < next_frame_) {
		// At or before the first frame nothing taken stays valid, so everything goes, the stride
		// included.
		if (frame.number <= first_frame_) {
			*this = Palettogram();
		} else {
			// Rounded up, so a column stays if its own first frame lies before the new one: with
			// first frame 0 and stride 4, going back to 10 keeps the columns of 0, 4 and 8, while
			// going back to 8 keeps two and frame 8 is taken afresh.
			const std::uint64_t kept = (frame.number - first_frame_ + stride_ - 1) / stride_;
			columns_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kept, columns_.size())));
			std::erase_if(modes_, [&](const ModeChange& change) { return change.frame >= frame.number; });
			next_frame_ = frame.number;
		}
	}
	if (columns_.empty()) {
		first_frame_ = frame.number;
		modes_.clear();
	}
	if (modes_.empty() || modes_.back().mode != frame.mode) {
		modes_.push_back({frame.number, frame.mode});
	}
	if ((frame.number - first_frame_) % stride_ == 0) {
		Column column{frame.colours};
		// A write made at the very tick of the first visible dot already shows in it.
		for (const machine::DacChange& change : frame.changes) {
			if (change.at != 0) {
				break;
			}
			if (!change.pixel_mask) {
				column.colours[change.index] = change.colour;
			}
		}
		columns_.push_back(column);
		if (columns_.size() > MaxColumns) {
			halve();
		}
	}
	next_frame_ = frame.number + 1;
}

void Palettogram::halve()
{
	std::size_t kept = 0;
	// Even positions stay, so 2049 columns become 1025 and column i still starts at i times the
	// stride, now doubled; kept never passes i, so nothing is overwritten before it is read.
	for (std::size_t i = 0; i < columns_.size(); i += 2) {
		columns_[kept++] = columns_[i];
	}
	columns_.resize(kept);
	stride_ *= 2;
}

int Palettogram::column_of_frame(std::uint64_t number) const
{
	if (columns_.empty() || number < first_frame_ || number >= next_frame_) {
		return -1;
	}
	const std::uint64_t column = (number - first_frame_) / stride_;
	return column < columns_.size() ? static_cast<int>(column) : -1;
}

int Palettogram::column_at(machine::Ticks t) const
{
	// A time before the first frame taken counts as that frame.
	const std::uint64_t frame = std::max(first_frame_at(t), first_frame_);
	// A key after the last frame taken ended the run before another frame came: it is marked
	// at the last column, the frame on the screen when it was pressed.
	if (!columns_.empty() && frame >= next_frame_ && t <= machine::frame_start(next_frame_)) {
		return static_cast<int>(columns_.size()) - 1;
	}
	return column_of_frame(frame);
}

Palettogram::Picture Palettogram::draw(std::span<const machine::Ticks> keys) const
{
	const std::string per_column = stride_ == 1
		? "columns: 1 frame each (70.086 a second)"
		: "columns: " + std::to_string(stride_) + " frames each, the first shown";
	const std::string rows = "rows: DAC registers 0 (top) to 255";
	// The 44 glyphs, 352 pixels, are a minimum, so a short run still gets a picture 392 wide.
	const int legend_width = std::max({text_width(per_column), text_width(rows), 44 * GlyphWidth});
	const int grid_width = static_cast<int>(columns_.size());
	const int width = GridLeft + std::max(grid_width, legend_width) + RightMargin;
	const int grid_bottom = GridTop + 256;
	const int legend_top = grid_bottom + BelowGrid;
	const int height = legend_top + LegendLines * LegendLine + BottomMargin;
	Canvas canvas(width, height);

	for (std::size_t c = 0; c < columns_.size(); ++c) {
		for (int r = 0; r < 256; ++r) {
			canvas.put(x_of_column(c), y_of_register(r), machine::pack_opaque(columns_[c].colours[static_cast<std::size_t>(r)]));
		}
	}

	// The registers' numbers, at the left.
	for (const int r : {0, 64, 128, 192, 255}) {
		const std::string label = std::to_string(r);
		// Centred on the register's row but kept above the grid's bottom: 255 is at row 279, and
		// its label starts at 264 instead of 271.
		const int y = std::clamp(y_of_register(r) - GlyphHeight / 2, 0, grid_bottom - GlyphHeight);
		canvas.text(GridLeft - 4 - text_width(label), y, label, Text);
		canvas.fill(GridLeft - 3, y_of_register(r), 2, 1, Text);
	}

	// Above: the mode of every stretch, from a line where it began, and the keys.
	int label_end = 0;
	for (const ModeChange& change : modes_) {
		const int column = column_of_frame(change.frame);
		if (column < 0) {
			continue;
		}
		const int x = x_of_column(static_cast<std::size_t>(column));
		canvas.fill(x, 0, 1, GridTop, ModeMark);
		// A name that would touch the one before is left out, though its line is drawn: after
		// "13h" at x = 32 the next name needs x = 64 or more.
		if (x + 2 >= label_end) {
			label_end = canvas.text(x + 2, 0, mode_name(change.mode), ModeMark) + GlyphWidth;
		}
	}
	for (const machine::Ticks t : keys) {
		const int column = column_at(t);
		if (column < 0) {
			continue;
		}
		// A small triangle pointing down at the column.
		const int x = x_of_column(static_cast<std::size_t>(column));
		// Rows 9, 7, 5, 3 and 1 wide, the tip one pixel clear of the grid.
		for (int row = 0; row < 5; ++row) {
			canvas.fill(x - (4 - row), GridTop - 6 + row, 2 * (4 - row) + 1, 1, KeyMark);
		}
	}

	// Below: a tick at every whole second, a longer one with its number often enough that the
	// numbers do not meet.
	const double pixels_per_second = 70.086 / static_cast<double>(stride_);
	std::uint64_t every = 1;
	for (const std::uint64_t step : {1u, 2u, 5u, 10u, 20u, 30u, 60u, 120u, 300u, 600u, 1200u, 3600u}) {
		every = step;
		// Numbers need 48 pixels: with stride 1 a second has about 70, so each is numbered; with
		// stride 4 it has 17.5, and every fifth is. If no step is enough, 3600 stands.
		if (static_cast<double>(step) * pixels_per_second >= 6 * GlyphWidth) {
			break;
		}
	}
	for (std::uint64_t second = 0;; ++second) {
		const machine::Ticks t = second * machine::TicksPerSecond;
		// Ends the otherwise endless loop; with no frames taken, at second 0 already.
		if (first_frame_at(t) >= next_frame_) {
			break;
		}
		const int column = column_at(t);
		if (column < 0) {
			continue;
		}
		const int x = x_of_column(static_cast<std::size_t>(column));
		const bool labelled = second % every == 0;
		canvas.fill(x, grid_bottom + 1, 1, labelled ? LabelledTickHeight : TickHeight, SecondMark);
		if (labelled) {
			const std::string label = std::to_string(second) + " s";
			const int left = std::clamp(x - text_width(label) / 2, 0, width - text_width(label));
			canvas.text(left, grid_bottom + LabelledTickHeight + 2, label, Text);
		}
	}

	// The legend.
	int x = GridLeft;
	const int y = legend_top;
	for (const auto& [colour, name] : {std::pair{KeyMark, "key press"}, {SecondMark, "second"}, {ModeMark, "mode"}}) {
		canvas.fill(x, y + 4, 8, 8, colour);
		x = canvas.text(x + 12, y, name, Text) + 2 * GlyphWidth;
	}
	canvas.text(GridLeft, y + LegendLine, per_column, Text);
	canvas.text(GridLeft, y + 2 * LegendLine, rows, Text);

	Picture picture;
	picture.width = canvas.width();
	picture.height = canvas.height();
	// Moves the pixels out of the canvas, so it comes after the last drawing.
	picture.pixels = canvas.take();
	return picture;
}

std::string Palettogram::encode(std::span<const machine::Ticks> keys) const
{
	const Picture picture = draw(keys);
	return encode_picture_png(picture.width, picture.height, picture.pixels.data());
}

} // namespace frontends
