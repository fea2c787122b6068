#pragma once
// A run kept at one frame's hand-over: the machine's state as a value (the clock, the frames
// handed over, the DAC, video memory and the text cells, the mode and cursor, the keyboard
// buffer, DOS's state, the keys queued), the program's static storage and its stack. The
// machine it was taken from can be put back into it (Machine::restore), and the run goes on
// from there as it went on the first time.
//
// The journals of the DAC and of video memory are not kept: a checkpoint is taken while the
// frame is handed over, and what they hold belongs to that frame, which ends with the
// hand-over.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "machine/bios/keyboard.h"
#include "machine/clock.h"
#include "machine/dos/dos.h"
#include "machine/program_stack.h"
#include "machine/vga/dac.h"
#include "machine/vga/vga.h"

namespace machine {

class Machine;

// A key typed to reach the keyboard at a time to come.
struct QueuedKey {
	KeyPress key;
	Ticks at;
};

using VideoMemory = std::array<std::uint8_t, GraphicsWindowBytes>;

class Checkpoint {
public:
	// The frame whose hand-over it was taken in, and its time.
	std::uint64_t frame() const { return frame_; }
	Ticks time() const { return frame_start(frame_); }

	// The memory it holds besides its video memory (graphics memory and the text cells),
	// which checkpoints taken one after the other share while it does not change.
	std::size_t bytes() const;
	const VideoMemory* video_memory() const { return video_.get(); }
	const TextCells* text_cells() const { return text_.get(); }

private:
	friend class Machine;

	const Machine* machine_ = nullptr;
	std::uint64_t frame_ = 0;
	Ticks now_ = 0;
	std::uint64_t next_frame_ = 0;
	Dac dac_;
	VideoMode mode_ = VideoMode::Text;
	std::shared_ptr<const TextCells> text_;
	Cursor cursor_;
	std::shared_ptr<const VideoMemory> video_;
	KeyboardBuffer keyboard_;
	Dos dos_;
	std::vector<QueuedKey> queued_;
	std::vector<std::uint8_t> program_;
	ProgramStack::Snapshot stack_;
};

} // namespace machine
