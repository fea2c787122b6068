// The cost of drawing frames as the beam met the DAC, against drawing them as today's whole
// frames are drawn: one frame's 64,000 indices through its 256 colours to 32-bit pixels, as
// the window and the page draw it.
//
//   cmake --workflow --preset bench
//   ./build/bench/bench/beam_bench
//
// Frames, each composed by the machine's VGA from its journal and drawn at its exact size (the
// port writes themselves are measured apart):
//   whole frame          frame timing: the DAC at vertical sync, 320 x 200 (the baseline)
//   beam, no writes      beam timing with nothing written during the scan: 320 x 200
//   beam, 1,024 writes   a whole upload (256 entries, four port writes each, 430 ticks apart)
//                        begun at line 100: whole pixels, 320 x 400
//   ... split pixels     the same upload begun one dot later: every write lands between the
//                        two dots of a pixel, 640 x 400
//   beam, stores         every one of the 64,000 bytes stored anew while the beam is at line
//                        200 (as when a picture is drawn under the beam), 320 x 400
// and the port writes of one upload, and 64,000 stores to video memory, through the machine
// in both timings.
// After Google Benchmark's table comes one of ratios over the whole frame's time.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontends/picture/compose.h"
#include "machine/bios/video.h"
#include "machine/machine.h"
#include "machine/vga/frame.h"
#include "machine/vga/journal.h"
#include "machine/vga/video_journal.h"
#include "platform/pc.h"
#include "ratio_reporter.h"

namespace {

using namespace machine;

// The show's burst of lines: every index in use, in long runs.
void draw(Vga& vga)
{
	set_mode(vga, 0x0013);
	for (int y = 0; y < 200; ++y) {
		for (int x = 0; x < 320; ++x) {
			vga.graphics()[y * 320 + x] = static_cast<std::uint8_t>((x * 3 + y * 5) / 4);
		}
	}
}

// One upload of all 256 entries begun at begin ticks after the frame's first dot, as the
// machine journals it: four port writes an entry, the blue completing it.
void upload(Vga& vga, DacJournal& journal, Ticks begin, int shift)
{
	journal.before_write(vga.dac, 0);
	Ticks t = begin;
	for (int e = 0; e < 256; ++e) {
		std::optional<DacTransfer> completed;
		vga.dac.write(0x3C8, static_cast<std::uint8_t>(e), completed);
		t += DefaultIoTicks;
		for (int c = 0; c < 3; ++c) {
			vga.dac.write(0x3C9, static_cast<std::uint8_t>((e + shift + c * 20) & 63), completed);
			if (completed) {
				journal.colour_written(t, *completed);
			}
			t += DefaultIoTicks;
		}
	}
}

void draw_frames(benchmark::State& state, bool beam, int writes, Ticks begin)
{
	Vga vga;
	draw(vga);
	DacJournal journal;
	if (writes > 0) {
		upload(vga, journal, begin, 1);
	}
	std::vector<std::uint32_t> out(640 * 400);
	std::array<std::uint32_t, 256> table{};
	for (auto _ : state) {
		const Frame frame = beam ? compose_frame(vga, journal, 1, 0) : compose_frame(vga, 1, 0);
		if (frame.one_palette()) {
			for (std::size_t i = 0; i < 256; ++i) {
				table[i] = pack_opaque(frame.colours[i]);
			}
			frontends::compose_pixels(frame.pixels, 320 * 200, table.data(), out.data());
		} else {
			const PictureSize size = render_exact(frame, out);
			state.counters["pixels"] = size.width * size.height;
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
}

// Every byte of the picture stored with a new index while the beam draws line 200.
void BM_BeamStores(benchmark::State& state)
{
	Vga vga;
	draw(vga);
	DacJournal journal;
	VideoJournal video;
	video.before_change(vga, 0);
	for (std::uint16_t i = 0; i < 64000; ++i) {
		video.graphics_stored(200 * TicksPerLine, i, static_cast<std::uint8_t>(vga.graphics()[i] + 1));
	}
	std::vector<std::uint32_t> out(640 * 400);
	for (auto _ : state) {
		const Frame frame = compose_frame(vga, journal, video, 1, 0);
		const PictureSize size = render_exact(frame, out);
		state.counters["pixels"] = size.width * size.height;
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_BeamStores)->Unit(benchmark::kMicrosecond);

void BM_WholeFrame(benchmark::State& state)
{
	draw_frames(state, false, 0, 0);
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);

void BM_BeamNoWrites(benchmark::State& state)
{
	draw_frames(state, true, 0, 0);
}
BENCHMARK(BM_BeamNoWrites)->Unit(benchmark::kMicrosecond);

void BM_Beam1024Writes(benchmark::State& state)
{
	draw_frames(state, true, 1024, 100 * TicksPerLine);
}
BENCHMARK(BM_Beam1024Writes)->Unit(benchmark::kMicrosecond);

void BM_Beam1024WritesSplitPixels(benchmark::State& state)
{
	draw_frames(state, true, 1024, 100 * TicksPerLine + TicksPerDot);
}
BENCHMARK(BM_Beam1024WritesSplitPixels)->Unit(benchmark::kMicrosecond);

// 1,024 port writes through the machine, the journal keeping them in beam timing.
Machine* running = nullptr;

void port_writes(benchmark::State& state, DacTiming timing)
{
	Machine machine(Config{DefaultIoTicks, timing});
	running = &machine;
	for (auto _ : state) {
		for (int e = 0; e < 256; ++e) {
			machine.port_out(0x3C8, static_cast<std::uint8_t>(e));
			machine.port_out(0x3C9, 1);
			machine.port_out(0x3C9, 2);
			machine.port_out(0x3C9, 3);
		}
	}
	running = nullptr;
}

// 64,000 stores to video memory through the machine, as a program makes them.
void stores(benchmark::State& state, DacTiming timing)
{
	Machine machine(Config{DefaultIoTicks, timing});
	std::uint8_t value = 0;
	machine.run([&] {
		pc::bios_video(0x0013);
		pc::VideoByte* const video = pc::video_memory();
		for (auto _ : state) {
			++value;
			for (int i = 0; i < 64000; ++i) {
				video[i] = value;
			}
			// A port access between passes: the stores of one pass land at one tick.
			pc::port_out(0x3C8, 0);
		}
		return 0;
	});
}

void BM_StoresFrameTiming(benchmark::State& state)
{
	stores(state, DacTiming::Frame);
}
BENCHMARK(BM_StoresFrameTiming)->Unit(benchmark::kMicrosecond);

void BM_StoresBeamTiming(benchmark::State& state)
{
	stores(state, DacTiming::Beam);
}
BENCHMARK(BM_StoresBeamTiming)->Unit(benchmark::kMicrosecond);

void BM_UploadFrameTiming(benchmark::State& state)
{
	port_writes(state, DacTiming::Frame);
}
BENCHMARK(BM_UploadFrameTiming)->Unit(benchmark::kMicrosecond);

void BM_UploadBeamTiming(benchmark::State& state)
{
	port_writes(state, DacTiming::Beam);
}
BENCHMARK(BM_UploadBeamTiming)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	bench::RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	std::printf("\n%-46s %13s %13s %9s\n", "figure (time a frame / baseline)", "ours", "baseline", "ratio");
	reporter.ratio("beam, no writes / whole frame", "BM_BeamNoWrites", "BM_WholeFrame");
	reporter.ratio("beam, 1,024 writes / whole frame", "BM_Beam1024Writes", "BM_WholeFrame");
	reporter.ratio("beam, 1,024 writes, split pixels / whole", "BM_Beam1024WritesSplitPixels", "BM_WholeFrame");
	reporter.ratio("beam, 64,000 stores / whole frame", "BM_BeamStores", "BM_WholeFrame");
	reporter.ratio("upload of 1,024 writes, beam / frame timing", "BM_UploadBeamTiming", "BM_UploadFrameTiming");
	reporter.ratio("64,000 stores, beam / frame timing", "BM_StoresBeamTiming", "BM_StoresFrameTiming");
	benchmark::Shutdown();
	return 0;
}
