#pragma once
// What the inspector shows of a frame: the 256 DAC registers as a 16 x 16 grid in the colours
// the frame used, the registers written since the frame before, where an upload caught in
// flight had got to, the pixel mask when it is not FFh; and the answers to pointing at the
// picture (a pixel, or a text cell) or at a register. Pure functions of the frame and of the
// writes seen since the last one: every front end draws them its own way.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/observer.h"
#include "machine/vga/frame.h"

namespace frontends {

// One register of the grid. A register written while the beam drew the frame showed two or
// more colours in it: the first as the top of the frame met it, the last as its bottom did.
struct InspectedRegister {
	machine::Rgb first;
	machine::Rgb last;
	bool written = false; // written since the frame before was handed over
};

struct Inspection {
	std::array<InspectedRegister, 256> registers{};
	// The pixel mask when it is not FFh (as it stood when the frame was handed over).
	std::optional<std::uint8_t> pixel_mask;
	// A frame caught while an upload was in flight: the last register it had written when the
	// beam left the picture (the upload goes on at the next one).
	std::optional<std::uint8_t> upload_reached;
	std::uint64_t frame = 0;
	machine::VideoMode mode = machine::VideoMode::Text;
};

// The registers written since the last frame, gathered from the machine's DAC writes.
using WrittenRegisters = std::bitset<256>;

// Watches the machine's DAC writes: in a frame's callback, written() holds the registers
// written since the frame before was handed over.
class WriteWatch : public machine::Observer {
public:
	void dac_write(machine::Ticks, const machine::DacTransfer& transfer) override { pending_.set(transfer.index); }
	void frame(machine::Ticks, std::uint64_t) override
	{
		written_ = pending_;
		pending_.reset();
	}
	const WrittenRegisters& written() const { return written_; }

private:
	WrittenRegisters pending_;
	WrittenRegisters written_;
};

Inspection inspect(const machine::Frame& frame, const WrittenRegisters& written);

// Eight-bit level back to the six-bit DAC level it was expanded from.
std::uint8_t six_bit_level(std::uint8_t eight_bit);

// Pointing at pixel x, y of the mode's picture (320 x 200, or text dots 720 x 400): the index
// the frame shows there (pixel mask applied) and that register's colour as the frame's first
// dot met it, six-bit and eight-bit; in text mode also the cell's character, attribute and
// which of its colours the dot is. Nothing outside the picture.
struct PointedPixel {
	int x = 0;
	int y = 0;
	std::uint8_t index = 0;
	machine::Rgb colour;      // eight-bit levels
	machine::Rgb six_bit;     // the DAC's own levels
	// Text mode: the cell and what is in it.
	bool text = false;
	int row = 0;
	int column = 0;
	std::uint8_t character = 0;
	std::uint8_t attribute = 0;
	bool foreground = false;
};
std::optional<PointedPixel> point_at(const machine::Frame& frame, int x, int y);

// Pointing at register index: every pixel of the mode's picture that shows it, as a mask of
// width() x height() bytes (1 where it does).
std::vector<std::uint8_t> pixels_of(const machine::Frame& frame, std::uint8_t index);

// One line about an inspection, for a terminal too narrow for the grid, e.g.
// "frame 312  13h  written 256  upload at 191  mask 7Fh".
std::string summary_line(const Inspection& inspection);

} // namespace frontends
