// Figures measured side by side, each against a baseline in the same run:
//   palette operations of the show against memmove or memcpy of the same bytes;
//   composing a frame (64,000 indices to 32-bit pixels) against SDL2's own blit from an 8-bit
//   surface with a palette to an ARGB8888 one, and against a memcpy of the 256,000 bytes out;
//   keeping a frame of palette animation for a recording against a memcpy of its indices;
//   recording the whole show to GIF and to APNG (time, and the file's size).
//
//   cmake --workflow --preset bench
//   ./build/bench/bench/performance_bench
//
// After Google Benchmark's table comes one of ratios: each figure's time over its baseline's.
// --benchmark_repetitions=5 takes the fastest of five runs of each.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "display/dac.h"
#include "frontends/live/seek.h"
#include "frontends/picture/compose.h"
#include "frontends/picture/frame_picture.h"
#include "frontends/headless/headless.h"
#include "frontends/session/key_script.h"
#include "frontends/record/recorder.h"
#include "frontends/window/inspector_view.h"
#include "frontends/window/scaler.h"
#include "machine/machine.h"
#include "palette/fades.h"
#include "palette/rotate.h"
#include "show/main.h"
#include "window/reference_scaler.h"
#include "ratio_reporter.h"

namespace {

constexpr int FramePixels = 320 * 200;

// A palette with every level in use, as the show's gradients have.
void fill(Palette& pal)
{
	for (int i = 0; i < PaletteBytes; ++i) {
		pal[i] = static_cast<std::uint8_t>((i * 7) % 64);
	}
}

void BM_RotateByOne(benchmark::State& state)
{
	Palette pal;
	fill(pal);
	for (auto _ : state) {
		rotate_palette(pal, 1, 0, 254);
		benchmark::DoNotOptimize(pal);
	}
}
BENCHMARK(BM_RotateByOne);

// What a rotation by one moves: 254 entries up by one, and the one that wraps.
void BM_RotateByOneAsMemmove(benchmark::State& state)
{
	Palette pal;
	fill(pal);
	for (auto _ : state) {
		std::uint8_t held[3];
		std::memcpy(held, pal + 254 * 3, 3);
		std::memmove(pal + 3, pal, 254 * 3);
		std::memcpy(pal, held, 3);
		benchmark::DoNotOptimize(pal);
	}
}
BENCHMARK(BM_RotateByOneAsMemmove);

void BM_PaletteMemcpy(benchmark::State& state)
{
	Palette a;
	Palette b;
	fill(a);
	for (auto _ : state) {
		std::memcpy(b, a, PaletteBytes);
		benchmark::DoNotOptimize(b);
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_PaletteMemcpy);

// One step of the fade-in, from black towards a full palette; started again after 63 steps,
// when everything has arrived.
void BM_FadeUpStep(benchmark::State& state)
{
	Palette target;
	fill(target);
	Palette pal{};
	int n = 0;
	for (auto _ : state) {
		if (++n == 63) {
			std::memset(pal, 0, PaletteBytes);
			n = 0;
		}
		fade_up_step(pal, target, 1);
		benchmark::DoNotOptimize(pal);
	}
}
BENCHMARK(BM_FadeUpStep);

// One step of the fade to black, from a full palette again every 64 steps.
void BM_FadeDownStep(benchmark::State& state)
{
	Palette full;
	fill(full);
	Palette pal;
	std::memcpy(pal, full, PaletteBytes);
	int n = 0;
	for (auto _ : state) {
		if (++n == 64) {
			std::memcpy(pal, full, PaletteBytes);
			n = 0;
		}
		fade_down(pal, 1);
		benchmark::DoNotOptimize(pal);
	}
}
BENCHMARK(BM_FadeDownStep);

// A cross-fade is 128 steps, each computed and uploaded to the DAC through its ports, so it
// runs on an emulated PC; the upload alone is measured too. Counters give one step's time.
benchmark::State* running = nullptr;
Palette from_palette;
Palette to_palette;

int cross_fades()
{
	for (auto _ : *running) {
		cross_fade(from_palette, to_palette);
	}
	return 0;
}

int uploads()
{
	for (auto _ : *running) {
		upload_palette(from_palette);
	}
	return 0;
}

void on_machine(benchmark::State& state, machine::ProgramEntry program)
{
	fill(from_palette);
	for (int i = 0; i < PaletteBytes; ++i) {
		to_palette[i] = static_cast<std::uint8_t>(63 - from_palette[i]);
	}
	running = &state;
	machine::Machine machine;
	machine.run(program);
	running = nullptr;
}

void BM_CrossFade128Steps(benchmark::State& state)
{
	on_machine(state, cross_fades);
}
BENCHMARK(BM_CrossFade128Steps)->Unit(benchmark::kMicrosecond);

void BM_UploadPalette(benchmark::State& state)
{
	on_machine(state, uploads);
}
BENCHMARK(BM_UploadPalette)->Unit(benchmark::kMicrosecond);

// The show's burst of lines: every index in use, in long runs.
std::vector<std::uint8_t> frame_indices()
{
	std::vector<std::uint8_t> indices(FramePixels);
	for (int y = 0; y < 200; ++y) {
		for (int x = 0; x < 320; ++x) {
			indices[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>((x * 3 + y * 5) / 4);
		}
	}
	return indices;
}

std::array<machine::Rgb, 256> frame_colours(int shift)
{
	std::array<machine::Rgb, 256> colours{};
	for (int i = 0; i < 256; ++i) {
		colours[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i + shift), static_cast<std::uint8_t>(255 - i),
			static_cast<std::uint8_t>(i * 3 + shift)};
	}
	return colours;
}

// The one picture of a frame, as every front end takes it at each frame it draws anew: the
// opening text screen (720 x 400 dots), and a frame of the fade-in with its colours as the
// beam met them under the fade's upload (every dot in colour) and, with --dac-timing frame,
// as one palette (320 x 200 indices).
void BM_PictureOf(benchmark::State& state)
{
	const auto keys = std::get<std::vector<frontends::ScriptedKey>>(frontends::parse_key_script("Enter@1"));
	machine::Config config;
	if (state.range(1) != 0) {
		config.dac_timing = machine::DacTiming::Frame;
	}
	const frontends::Seek seek =
		frontends::seek_frame(config, show::main, keys, static_cast<std::uint64_t>(state.range(0)));
	if (!seek.frame) {
		state.SkipWithError("no frame");
		return;
	}
	const machine::Frame& frame = seek.frame->frame();
	frontends::FramePicture picture;
	for (auto _ : state) {
		frontends::picture_of(frame, picture);
		benchmark::DoNotOptimize(picture.indices.data());
		benchmark::DoNotOptimize(picture.pixels.data());
		benchmark::ClobberMemory();
	}
	state.SetLabel(std::to_string(picture.width) + "x" + std::to_string(picture.height)
		+ (picture.indexed ? " indexed" : " every dot"));
}
BENCHMARK(BM_PictureOf)->Args({10, 0})->Args({200, 0})->Args({200, 1})->Unit(benchmark::kMicrosecond);

// As the window does it at every frame whose colours changed: the 256 colours to 32-bit
// pixels, then every index through them.
void BM_ComposeFrame(benchmark::State& state)
{
	const std::vector<std::uint8_t> indices = frame_indices();
	std::vector<std::uint32_t> out(FramePixels);
	std::array<std::uint32_t, 256> table{};
	const std::array<std::array<machine::Rgb, 256>, 2> palettes = {frame_colours(0), frame_colours(1)};
	int n = 0;
	for (auto _ : state) {
		const auto& colours = palettes[static_cast<std::size_t>(++n & 1)];
		for (std::size_t i = 0; i < 256; ++i) {
			table[i] = 0xFF000000u | static_cast<std::uint32_t>(colours[i].red) << 16
				| static_cast<std::uint32_t>(colours[i].green) << 8 | colours[i].blue;
		}
		frontends::compose_pixels(indices.data(), indices.size(), table.data(), out.data());
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMicrosecond);

// SDL2's way: new colours into the 8-bit surface's palette, then a blit to ARGB8888.
void BM_SdlBlitIndex8ToArgb8888(benchmark::State& state)
{
	const std::vector<std::uint8_t> indices = frame_indices();
	SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 8, SDL_PIXELFORMAT_INDEX8);
	SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 32, SDL_PIXELFORMAT_ARGB8888);
	for (int y = 0; y < 200; ++y) {
		std::memcpy(static_cast<std::uint8_t*>(source->pixels) + y * source->pitch, indices.data() + y * 320, 320);
	}
	std::array<SDL_Color, 256> sdl_colours{};
	const std::array<std::array<machine::Rgb, 256>, 2> palettes = {frame_colours(0), frame_colours(1)};
	int n = 0;
	for (auto _ : state) {
		const auto& colours = palettes[static_cast<std::size_t>(++n & 1)];
		for (std::size_t i = 0; i < 256; ++i) {
			sdl_colours[i] = {colours[i].red, colours[i].green, colours[i].blue, 255};
		}
		SDL_SetPaletteColors(source->format->palette, sdl_colours.data(), 0, 256);
		SDL_BlitSurface(source, nullptr, target, nullptr);
		benchmark::DoNotOptimize(target->pixels);
		benchmark::ClobberMemory();
	}
	SDL_FreeSurface(source);
	SDL_FreeSurface(target);
}
BENCHMARK(BM_SdlBlitIndex8ToArgb8888)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrameOutput(benchmark::State& state)
{
	std::vector<std::uint32_t> in(FramePixels, 0x12345678);
	std::vector<std::uint32_t> out(FramePixels);
	for (auto _ : state) {
		std::memcpy(out.data(), in.data(), in.size() * sizeof in[0]);
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_MemcpyFrameOutput)->Unit(benchmark::kMicrosecond);

// The window without a GPU, at every frame whose colours changed: 320 x 200 indices sharply
// scaled into a 4:3 window (arguments: its width and height), against the plain scaler that
// blends every pixel on its own and against a memcpy of the same output.
void BM_SharpScale(benchmark::State& state)
{
	const auto w = static_cast<int>(state.range(0));
	const auto h = static_cast<int>(state.range(1));
	const std::vector<std::uint8_t> indices = frame_indices();
	std::array<std::uint32_t, 256> table{};
	for (std::size_t i = 0; i < 256; ++i) {
		table[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203u);
	}
	std::vector<std::uint32_t> out(static_cast<std::size_t>(w * h));
	window::SharpScaler scaler;
	scaler.configure(320, 200, w, h);
	for (auto _ : state) {
		scaler.scale(indices.data(), table.data(), out.data(), w);
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_SharpScale)->Args({960, 720})->Args({1280, 960})->Unit(benchmark::kMicrosecond);

// A frame whose colours changed under the beam: every dot, 640 x 400 colours, to the window.
void BM_SharpScaleDots(benchmark::State& state)
{
	const auto w = static_cast<int>(state.range(0));
	const auto h = static_cast<int>(state.range(1));
	std::vector<std::uint32_t> dots(640 * 400);
	for (std::size_t i = 0; i < dots.size(); ++i) {
		dots[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) >> 8);
	}
	std::vector<std::uint32_t> out(static_cast<std::size_t>(w * h));
	window::SharpScaler scaler;
	scaler.configure(640, 400, w, h);
	for (auto _ : state) {
		scaler.scale(dots.data(), out.data(), w);
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_SharpScaleDots)->Args({960, 720})->Args({1280, 960})->Unit(benchmark::kMicrosecond);

void BM_PlainSharpScale(benchmark::State& state)
{
	const auto w = static_cast<int>(state.range(0));
	const auto h = static_cast<int>(state.range(1));
	const std::vector<std::uint8_t> indices = frame_indices();
	std::array<std::uint32_t, 256> table{};
	for (std::size_t i = 0; i < 256; ++i) {
		table[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203u);
	}
	std::vector<std::uint32_t> out(static_cast<std::size_t>(w * h));
	for (auto _ : state) {
		window_test::reference_scale(320, 200, w, h, indices.data(), table.data(), out.data(), w);
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_PlainSharpScale)->Args({960, 720})->Args({1280, 960})->Unit(benchmark::kMicrosecond);

void BM_MemcpyScaledOutput(benchmark::State& state)
{
	const auto size = static_cast<std::size_t>(state.range(0) * state.range(1));
	std::vector<std::uint32_t> in(size, 0x12345678);
	std::vector<std::uint32_t> out(size);
	for (auto _ : state) {
		std::memcpy(out.data(), in.data(), size * sizeof in[0]);
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_MemcpyScaledOutput)->Args({960, 720})->Args({1280, 960})->Unit(benchmark::kMicrosecond);

// The window's inspector at every frame of a fade-in, its own share of the window's work: all
// 256 registers written and recoloured, the mouse on a pixel whose colour line changes, the
// position line new; the panel drawn where it changed onto a surface as wide as the window
// with the panel (960 + 304 pixels). At 70 frames a second, each microsecond here is 0.007%
// of a core.
void BM_InspectorPanelFrame(benchmark::State& state)
{
	const std::vector<std::uint8_t> indices = frame_indices();
	window::InspectorView view(true);
	constexpr int SurfacePitch = 960 + window::PanelWidth;
	// A window's surface is shared memory of small pages, which a buffer of this size on the
	// heap would not be: its pages are mapped as such.
	const auto bytes = static_cast<std::size_t>(SurfacePitch * window::PanelHeight) * sizeof(std::uint32_t);
	void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (mapped == MAP_FAILED) {
		state.SkipWithError("no memory");
		return;
	}
	madvise(mapped, bytes, MADV_NOHUGEPAGE);
	auto* surface = static_cast<std::uint32_t*>(mapped);
	const window::Canvas canvas{surface + 960, SurfacePitch};
	machine::Frame frame;
	frame.mode = machine::VideoMode::Graphics;
	frame.pixels = indices.data();
	view.point_at_picture(160, 100);
	bool whole = true;
	for (auto _ : state) {
		for (int i = 0; i < 256; ++i) {
			view.watch().dac_write(0, {static_cast<std::uint8_t>(i), {}});
		}
		view.watch().frame(0, frame.number);
		frame.colours = frame_colours(static_cast<int>(frame.number & 63));
		view.frame(frame, "frame " + std::to_string(frame.number) + "  " + std::to_string(frame.number / 70) + " s");
		view.paint(canvas, std::exchange(whole, false));
		benchmark::DoNotOptimize(surface);
		++frame.number;
	}
	munmap(mapped, bytes);
}
BENCHMARK(BM_InspectorPanelFrame)->Unit(benchmark::kMicrosecond);

// What the recorder does with each frame while palette animation runs, on the front end's
// thread when the encoder has its own: compares the indices with the last frame's and queues
// the 256 new colours (taken off the queue at once, as an encoder keeping up would).
void BM_KeepFrameOfPaletteAnimation(benchmark::State& state)
{
	const std::vector<std::uint8_t> indices = frame_indices();
	const std::array<std::array<machine::Rgb, 256>, 2> palettes = {frame_colours(0), frame_colours(1)};
	record::Clip clip;
	const record::Clip::Ready ready = [](const record::StoredPicture&, const record::Clip::State&) { return true; };
	record::StoredPicture taken;
	record::Clip::State clip_state;
	machine::Frame frame;
	frame.mode = machine::VideoMode::Graphics;
	frame.pixels = indices.data();
	for (auto _ : state) {
		frame.colours = palettes[frame.number & 1];
		frame.time = machine::frame_start(frame.number);
		clip.add(frame);
		clip.take(taken, clip_state, ready, false);
		++frame.number;
	}
}
BENCHMARK(BM_KeepFrameOfPaletteAnimation)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrameIndices(benchmark::State& state)
{
	const std::vector<std::uint8_t> in = frame_indices();
	std::vector<std::uint8_t> out(in.size());
	for (auto _ : state) {
		std::memcpy(out.data(), in.data(), in.size());
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_MemcpyFrameIndices)->Unit(benchmark::kMicrosecond);

// The whole show headless (14 emulated seconds, from the opening screen to the closing one),
// recorded; the counter is the file's size. The show keeps its palettes between runs in one
// process, so only the first run is the show as it starts: bench/record_vs_ffmpeg.sh measures
// sizes in fresh processes.
void record_whole_show(benchmark::State& state, const char* name)
{
	headless::Options options;
	options.keys = std::get<std::vector<frontends::ScriptedKey>>(frontends::parse_key_script("Enter@1 Space@5 Space@9 x@14"));
	options.record.path = std::string(P_tmpdir) + "/palette-show-bench-" + std::to_string(::getpid()) + name;
	std::FILE* null = std::fopen("/dev/null", "w");
	for (auto _ : state) {
		benchmark::DoNotOptimize(headless::run(options, show::main, null, null));
	}
	std::fclose(null);
	std::FILE* file = std::fopen(options.record.path.c_str(), "rb");
	if (file != nullptr) {
		std::fseek(file, 0, SEEK_END);
		state.counters["bytes"] = static_cast<double>(std::ftell(file));
		std::fclose(file);
	}
	std::remove(options.record.path.c_str());
}

void BM_RecordWholeShowGif(benchmark::State& state)
{
	record_whole_show(state, ".gif");
}
BENCHMARK(BM_RecordWholeShowGif)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RecordWholeShowApng(benchmark::State& state)
{
	record_whole_show(state, ".apng");
}
BENCHMARK(BM_RecordWholeShowApng)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	bench::RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	std::printf("\n%-46s %13s %13s %9s\n", "figure (time a call / baseline)", "ours", "baseline", "ratio");
	reporter.ratio("rotate by one over 0..254 / memmove", "BM_RotateByOne", "BM_RotateByOneAsMemmove");
	reporter.ratio("fade-up step / memcpy of 768 bytes", "BM_FadeUpStep", "BM_PaletteMemcpy");
	reporter.ratio("fade-down step / memcpy of 768 bytes", "BM_FadeDownStep", "BM_PaletteMemcpy");
	reporter.ratio("cross-fade step, uploaded / memcpy", "BM_CrossFade128Steps", "BM_PaletteMemcpy", 128.0);
	reporter.ratio("cross-fade step, uploaded / its upload", "BM_CrossFade128Steps", "BM_UploadPalette", 128.0);
	reporter.ratio("compose a frame / SDL2 INDEX8->ARGB8888 blit", "BM_ComposeFrame", "BM_SdlBlitIndex8ToArgb8888");
	reporter.ratio("compose a frame / memcpy of its 256,000 bytes", "BM_ComposeFrame", "BM_MemcpyFrameOutput");
	reporter.ratio("record a frame of palette animation / memcpy", "BM_KeepFrameOfPaletteAnimation",
		"BM_MemcpyFrameIndices");
	benchmark::Shutdown();
	return 0;
}
