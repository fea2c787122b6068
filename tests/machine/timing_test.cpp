/*
 * Checks the emulated display clock at the level of single ticks: the length of a frame and a
 * line, the status byte as a function of time, the moment frames reach a front end, and the tick
 * cost of port accesses and DOS calls. Times are built from a line and a dot by one helper, so
 * expectations read as beam positions. Status checks call a plain function of time, while the
 * frame and port checks drive a Machine.
 */
#include <gtest/gtest.h>

#include <vector>

#include "machine/machine.h"
#include "machine/vga/status.h"
#include "platform/pc.h"

namespace machine {
namespace {

Ticks at_line(int line, int dot = 0)
{
	return static_cast<Ticks>(line) * TicksPerLine + static_cast<Ticks>(dot) * TicksPerDot;
}

TEST(Timing, FramesRunAtExactly70086MilliHertz)
{
	EXPECT_EQ(TicksPerFrame * 70086, TicksPerSecond * 1000);
	// 31.778 us lines.
	EXPECT_NEAR(static_cast<double>(TicksPerLine) / TicksPerSecond * 1e6, 31.778, 0.0005);
}

struct StatusCase {
	const char* name;
	Ticks t;
	std::uint8_t want;
};

const StatusCase status_cases[] = {
	{"top left, displaying", at_line(0), 0x00},
	{"last visible dot", at_line(399, 639), 0x00},
	{"horizontal blanking", at_line(10, 640), 0x01},
	{"vertical blanking before sync", at_line(400), 0x01},
	{"last line before sync", at_line(411, 799), 0x01},
	{"sync begins", at_line(412), 0x09},
	{"sync, second line", at_line(413, 799), 0x09},
	{"sync over", at_line(414), 0x01},
	{"last line of the frame", at_line(448, 799), 0x01},
	{"next frame", at_line(449), 0x00},
	{"sync of a later frame", 1000 * TicksPerFrame + at_line(412, 5), 0x09},
};

TEST(Timing, InputStatusFollowsTheBeam)
{
	for (const auto& c : status_cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(input_status_1(c.t), c.want);
	}
}

// Every tick of two frames against the beam's line and dot worked out the plain way.
TEST(Timing, InputStatusAtEveryTickOfAFrame)
{
	// The large frame number checks that whole frames drop out of the time even far into a run.
	for (const Ticks frame : {Ticks{0}, Ticks{987'654}}) {
		for (Ticks t = 0; t < TicksPerFrame; ++t) {
			const auto line = static_cast<int>(t / TicksPerLine);
			const auto dot = static_cast<int>(t % TicksPerLine / TicksPerDot);
			const bool vsync = line >= VsyncFirstLine && line <= VsyncLastLine;
			const bool disabled = line >= VisibleLines || dot >= VisibleDots;
			const auto want = static_cast<std::uint8_t>((vsync ? 0x08 : 0) | (disabled ? 0x01 : 0));
			// A plain comparison with FAIL leaves the test at the first wrong tick instead of
			// reporting thousands.
			if (input_status_1(frame * TicksPerFrame + t) != want) {
				FAIL() << "frame " << frame << ", line " << line << ", dot " << dot << ", tick " << t;
			}
		}
	}
}

// Frames are handed to the front end as each vertical sync begins.
class FrameTimes : public FrontEnd {
public:
	std::vector<Frame> frames;
	void frame(Machine&, const Frame& f) override { frames.push_back(f); }
};

TEST(Timing, FramesAreComposedAsVerticalSyncBegins)
{
	Machine machine;
	FrameTimes front_end;
	machine.set_front_end(&front_end);
	// Frames 0 to 3 are expected, so one due exactly at the end of the advance counts.
	machine.advance(frame_start(3));
	ASSERT_EQ(front_end.frames.size(), 4u);
	for (std::uint64_t n = 0; n < 4; ++n) {
		EXPECT_EQ(front_end.frames[n].number, n);
		EXPECT_EQ(front_end.frames[n].time, at_line(412) + n * TicksPerFrame);
	}
}

TEST(Timing, EveryPortAccessAndCallTakesTheConfiguredTime)
{
	// Static, so the lambda below can name it without a capture.
	static Machine* running;
	Machine machine(Config{1234});
	running = &machine;
	machine.run([] {
		const Ticks start = running->now();
		pc::port_out(0x3C8, 0);
		pc::port_in(0x3DA);
		EXPECT_EQ(pc::port_in(0x2F8), 0xFF) << "nothing there: the bus reads FFh, and it is still a bus cycle";
		pc::dos_key_waiting();
		EXPECT_EQ(running->now() - start, 4u * 1234);
		return 0;
	});
}

TEST(Timing, DefaultSpeedUploadsAPaletteInAboutThreeAndAHalfMilliseconds)
{
	const double upload_ms = 1024.0 * static_cast<double>(DefaultIoTicks) / TicksPerSecond * 1e3;
	EXPECT_NEAR(upload_ms, 3.5, 0.01);
	// So an upload right after a retrace is done long before the next one.
	EXPECT_LT(1024 * DefaultIoTicks + 2 * TicksPerLine, TicksPerFrame - 2 * TicksPerLine);
}

} // namespace
} // namespace machine
