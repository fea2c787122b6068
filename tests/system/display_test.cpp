/*
 * Checks the palette, video mode and retrace routines by running them as small programs on an
 * emulated machine. A test builds a Machine, attaches an observer where it wants the port
 * transfers or mode calls, runs a lambda that calls the routine, and compares the observer's
 * record, the video state and the emulated clock with what it expects. The lambdas given to
 * run_timed capture nothing, so palettes reach them through variables with static storage. The
 * clock readings in began and ended are overwritten by the next run_timed, so a test uses them
 * before running another program.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/dac.h"
#include "display/frame_buffer.h"
#include "display/ports.h"
#include "display/retrace.h"
#include "display/video_mode.h"
#include "machine/machine.h"
#include "platform/pc.h"
#include "recorder.h"

namespace {

using machine::Rgb;
using machine::Ticks;
using machine::TicksPerFrame;
using machine::TicksPerLine;
using system_test::entry_of;
using system_test::Recorder;

// What the programs run below share with the tests.
Palette palette;
Ticks began = 0;
Ticks ended = 0;

// Runs program on m, noting the emulated time around it in began and ended.
machine::RunResult run_timed(machine::Machine& m, machine::ProgramEntry program)
{
	// The clock is read inside the run, right around the call, so time the machine spends before
	// or after the program is not counted.
	return m.run([&m, &program] {
		began = m.now();
		const int status = program();
		ended = m.now();
		return status;
	});
}

Ticks port_accesses(const machine::Machine& m, int count)
{
	return static_cast<Ticks>(count) * m.config().io_ticks;
}

void expect_writes_of(const Recorder& recorder, const Palette& pal)
{
	// The size is asserted first because the loop indexes 256 writes. A failed ASSERT leaves only
	// this helper; the calling test goes on.
	ASSERT_EQ(recorder.writes.size(), std::size_t{256});
	for (int e = 0; e < PaletteEntries; ++e) {
		const auto& w = recorder.writes[static_cast<std::size_t>(e)].transfer;
		EXPECT_EQ(w.index, e);
		EXPECT_EQ(w.rgb, entry_of(pal, e)) << "entry " << e;
	}
}

TEST(Dac, UploadWritesEachEntryAfterSelectingIt)
{
	system_test::fill_distinct(palette);
	machine::Machine m;
	Recorder recorder;
	m.add_observer(&recorder);
	run_timed(m, [] {
		// A triple left half written by someone else does not shift the upload.
		pc::port_out(port::dac_write_index, 200);
		// One level of three is written and entry 200 is never completed. The upload must still
		// start cleanly at entry 0, and the recorder must hold 256 transfers, not 257.
		pc::port_out(port::dac_data, 9);
		upload_palette(palette);
		return 0;
	});
	expect_writes_of(recorder, palette);
	for (int e = 0; e < PaletteEntries; ++e) {
		EXPECT_EQ(m.vga().dac.entry(e), entry_of(palette, e)) << "entry " << e;
	}
	// The two writes above, then for every entry its index and its three levels.
	EXPECT_EQ(ended - began, port_accesses(m, 2 + 256 * 4));
}

TEST(Dac, BlackPaletteIsAnUploadOfBlack)
{
	struct Outcome {
		std::vector<system_test::TimedTransfer> writes;
		Ticks time;
	};
	const auto blacken = [](machine::ProgramEntry program) {
		machine::Machine m;
		for (int e = 0; e < PaletteEntries; ++e) {
			// No entry starts out black (green is 63, blue is 1), so an entry that reads black
			// afterwards was really written.
			m.vga().dac.set_entry(e, Rgb{static_cast<std::uint8_t>(e % 64), 63, 1});
		}
		Recorder recorder;
		m.add_observer(&recorder);
		run_timed(m, program);
		for (int e = 0; e < PaletteEntries; ++e) {
			EXPECT_EQ(m.vga().dac.entry(e), Rgb{}) << "entry " << e;
		}
		// The elapsed time is taken here because the second run overwrites began and ended.
		return Outcome{recorder.writes, ended - began};
	};
	std::memset(palette, 0, PaletteBytes);
	const Outcome black = blacken([] {
		black_palette();
		return 0;
	});
	const Outcome uploaded = blacken([] {
		upload_palette(palette);
		return 0;
	});
	ASSERT_EQ(black.writes.size(), uploaded.writes.size());
	for (std::size_t i = 0; i < black.writes.size(); ++i) {
		EXPECT_EQ(black.writes[i].transfer.index, uploaded.writes[i].transfer.index);
		EXPECT_EQ(black.writes[i].transfer.rgb, uploaded.writes[i].transfer.rgb);
		// Both programs start on a new machine, so absolute times can be compared: the two must
		// agree write by write, not just in total.
		EXPECT_EQ(black.writes[i].time, uploaded.writes[i].time);
	}
	EXPECT_EQ(black.time, uploaded.time);
}

TEST(Dac, ReadPaletteReadsEveryEntryBack)
{
	machine::Machine m;
	for (int e = 0; e < PaletteEntries; ++e) {
		// All three levels stay within 0..63, and the entries all differ: green gives e / 4 and
		// red gives e % 64. Entry 255, for example, is (0, 63, 8).
		m.vga().dac.set_entry(e, Rgb{static_cast<std::uint8_t>(63 - e % 64),
			static_cast<std::uint8_t>(e / 4), static_cast<std::uint8_t>(e % 13)});
	}
	Recorder recorder;
	m.add_observer(&recorder);
	// 0xFF is outside the six-bit range of the levels set above, so a byte that read_palette
	// leaves untouched shows up as a mismatch.
	std::memset(palette, 0xFF, PaletteBytes);
	run_timed(m, [] {
		read_palette(palette);
		return 0;
	});
	for (int e = 0; e < PaletteEntries; ++e) {
		EXPECT_EQ(entry_of(palette, e), m.vga().dac.entry(e)) << "entry " << e;
	}
	ASSERT_EQ(recorder.reads.size(), std::size_t{256});
	for (int e = 0; e < PaletteEntries; ++e) {
		EXPECT_EQ(recorder.reads[static_cast<std::size_t>(e)].transfer.index, e);
	}
	EXPECT_TRUE(recorder.writes.empty());
	// An entry costs four port accesses: one to select its index and three to read its levels.
	EXPECT_EQ(ended - began, port_accesses(m, 256 * 4));
}

TEST(Dac, RoundTripKeepsSixBitsOfEachLevel)
{
	struct Case {
		const char* name;
		std::uint8_t (*level)(int k);
	};
	const Case cases[] = {
		{"levels 0..63", [](int k) { return static_cast<std::uint8_t>(k % 64); }},
		{"levels with the top bits set",
			[](int k) { return static_cast<std::uint8_t>(0xC0 | (k * 37 % 64)); }},
		{"every byte value", [](int k) { return static_cast<std::uint8_t>(k); }},
	};
	// Static, so that the program below can use it without a capture.
	static Palette written;
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		for (int k = 0; k < PaletteBytes; ++k) {
			written[k] = c.level(k);
		}
		machine::Machine m;
		run_timed(m, [] {
			upload_palette(written);
			read_palette(palette);
			return 0;
		});
		for (int k = 0; k < PaletteBytes; ++k) {
			// Only the low six bits survive the trip. For k = 1 the second case writes 0xC0 | 37 =
			// 0xE5 and must read back 37; a byte of 0xFF comes back as 63.
			ASSERT_EQ(palette[k], written[k] & 63) << "component " << k;
		}
	}
}

// Notes the mode calls of a run. The two vectors grow together, so the same index in both
// describes one call.
class ModeSets : public machine::Observer {
public:
	std::vector<std::uint16_t> ax;
	std::vector<bool> done;
	void mode_set(const machine::Machine&, std::uint16_t value, bool ok) override
	{
		ax.push_back(value);
		done.push_back(ok);
	}
};

TEST(VideoMode, SelectsTheModeAndClearsTheScreen)
{
	struct Case {
		const char* name;
		std::uint16_t mode;
		machine::VideoMode want;
	};
	const Case cases[] = {
		{"graphics", GraphicsMode, machine::VideoMode::Graphics},
		{"text", TextMode, machine::VideoMode::Text},
	};
	static std::uint16_t mode;
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		machine::Machine m;
		// Start from the other mode, with both surfaces full of something.
		const bool to_text = c.want == machine::VideoMode::Text;
		// Starting in the wanted mode would let a call that does nothing pass the mode check.
		m.vga().mode = to_text ? machine::VideoMode::Graphics : machine::VideoMode::Text;
		std::memset(m.vga().graphics(), 0x5A, machine::GraphicsWindowBytes);
		m.vga().text.fill(0x1F41);
		ModeSets sets;
		m.add_observer(&sets);
		mode = c.mode;
		const auto result = m.run([] {
			set_video_mode(mode);
			return 0;
		});
		EXPECT_EQ(result.reason, machine::EndReason::Returned);
		// Exactly one mode call is expected; the assertion also guards the two reads of element 0
		// below.
		ASSERT_EQ(sets.ax.size(), 1u);
		EXPECT_EQ(sets.ax[0], c.mode); // function 00h in AH
		EXPECT_TRUE(sets.done[0]);
		EXPECT_EQ(m.vga().mode, c.want);
		if (c.want == machine::VideoMode::Graphics) {
			const std::uint8_t* pixels = m.vga().graphics();
			int lit = 0;
			// Only the visible ScreenBytes are checked here, though the whole window was filled
			// with 0x5A.
			for (int i = 0; i < ScreenBytes; ++i) {
				lit += pixels[i] != 0;
			}
			EXPECT_EQ(lit, 0);
		} else {
			for (const auto cell : m.vga().text) {
				// The low byte of a cell is its character. The attribute in the high byte is not
				// checked.
				ASSERT_EQ(cell & 0xFF, ' ');
			}
			EXPECT_EQ(m.vga().cursor.row, 0);
			EXPECT_EQ(m.vga().cursor.column, 0);
		}
	}
}

constexpr Ticks at_line(Ticks frame, int line)
{
	return frame * TicksPerFrame + static_cast<Ticks>(line) * TicksPerLine;
}

// The retrace of frame f ends as line 414 begins.
constexpr Ticks retrace_end(Ticks frame)
{
	return at_line(frame, machine::VsyncLastLine + 1);
}

TEST(Retrace, WaitReturnsJustAfterARetraceEnds)
{
	struct Case {
		const char* name;
		Ticks start;
		// One entry for each call of wait_retrace: the end of the retrace that call has to wait
		// for. Starting exactly on an end counts as too late, so that case waits a whole frame,
		// for retrace_end(1).
		std::vector<Ticks> want_ends;
	};
	const Case cases[] = {
		{"from the top of a frame", 0, {retrace_end(0)}},
		{"from the line before the retrace", at_line(0, 411) + 3999, {retrace_end(0)}},
		{"as the retrace begins", at_line(0, 412), {retrace_end(0)}},
		{"during the retrace", at_line(0, 413), {retrace_end(0)}},
		{"on the last tick of the retrace", retrace_end(0) - 1, {retrace_end(0)}},
		{"just after the retrace", retrace_end(0), {retrace_end(1)}},
		{"in a later frame", at_line(10, 100), {retrace_end(10)}},
		{"once per frame", 0, {retrace_end(0), retrace_end(1), retrace_end(2)}},
		{"once per frame, from inside a retrace", at_line(4, 412) + 5,
			{retrace_end(4), retrace_end(5)}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		machine::Machine m;
		// The clock is moved before the program starts, which puts the first wait at the chosen
		// point of the frame.
		m.advance(c.start);
		ASSERT_EQ(m.now(), c.start);
		std::vector<Ticks> returned_at;
		const int wait_calls = static_cast<int>(c.want_ends.size());
		m.run([&] {
			for (int i = 0; i < wait_calls; ++i) {
				wait_retrace();
				returned_at.push_back(m.now());
			}
			return 0;
		});
		ASSERT_EQ(returned_at.size(), c.want_ends.size());
		const Ticks io = m.config().io_ticks;
		for (std::size_t i = 0; i < returned_at.size(); ++i) {
			SCOPED_TRACE(testing::Message() << "call " << i + 1);
			// The last status read, one port access before the return, was the first to see
			// the retrace over.
			const Ticks last_read = returned_at[i] - io;
			// With the retrace ending at E, the last read must fall in E <= t < E + io. Earlier,
			// it would still have seen the retrace; at E + io or later, the read before it would
			// already have seen the end and the wait would have returned sooner.
			EXPECT_GE(last_read, c.want_ends[i]);
			EXPECT_LT(last_read, c.want_ends[i] + io);
		}
	}
}

} // namespace
