// What the terminal front end sends for the show's frames, without a terminal: every frame of
// the graphics part of a scripted run is turned into cells and encoded against the one before,
// as the front end does when no frame is skipped.
//
//   cmake --workflow --preset bench
//   ./build/bench/bench/terminal_bench
//
// "bytes_per_frame" is the mean over the graphics frames; the time is the whole run, the
// emulated PC included (a few percent of it).

#include <benchmark/benchmark.h>

#include <string>
#include <variant>
#include <vector>

#include "frontends/session/key_script.h"
#include "frontends/terminal/picture.h"
#include "frontends/terminal/screen_encoder.h"
#include "machine/machine.h"
#include "show/main.h"

namespace {

class EncodingFrontEnd : public machine::FrontEnd {
public:
	EncodingFrontEnd(terminal::Size size, terminal::ColourMode mode, bool save_bytes)
		: size_(size), mode_(mode), encoder_(terminal::EncoderOptions{save_bytes, false})
	{
		encoder_.reset(size.columns, size.rows, mode);
	}

	void frame(machine::Machine&, const machine::Frame& frame) override
	{
		if (frame.mode != machine::VideoMode::Graphics) {
			return;
		}
		const auto cursor = builder_.build(frame, terminal::make_layout(size_, frame.mode), mode_, cells_);
		out_.clear();
		encoder_.encode(cells_, cursor, out_);
		bytes_ += out_.size();
		++frames_;
	}

	bool key_can_come(machine::Machine&, bool) override { return false; }

	std::uint64_t bytes_ = 0;
	std::uint64_t frames_ = 0;

private:
	terminal::Size size_;
	terminal::ColourMode mode_;
	terminal::PictureBuilder builder_;
	terminal::ScreenEncoder encoder_;
	std::vector<terminal::Cell> cells_;
	std::string out_;
};

// Eight seconds of the fade-in and its cycling, four of blue cycling, then the rest.
void encode_show(benchmark::State& state, terminal::Size size, terminal::ColourMode mode, bool save_bytes)
{
	const auto keys =
		std::get<std::vector<frontends::ScriptedKey>>(frontends::parse_key_script("Enter@1 Space@9 Space@13 x@16"));
	std::uint64_t bytes = 0;
	std::uint64_t frames = 0;
	for (auto _ : state) {
		machine::Machine machine;
		EncodingFrontEnd front_end(size, mode, save_bytes);
		machine.set_front_end(&front_end);
		for (const auto& key : keys) {
			machine.type_key(key.key, key.at);
		}
		machine.run(show::main);
		bytes += front_end.bytes_;
		frames += front_end.frames_;
	}
	state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
	state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

using terminal::ColourMode;

BENCHMARK_CAPTURE(encode_show, 80x25_256_every_cell, {80, 25}, ColourMode::Palette256, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode_show, 80x25_256_changes, {80, 25}, ColourMode::Palette256, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode_show, 80x25_24bit_every_cell, {80, 25}, ColourMode::TrueColour, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode_show, 80x25_24bit_changes, {80, 25}, ColourMode::TrueColour, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode_show, 160x50_256_every_cell, {160, 50}, ColourMode::Palette256, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode_show, 160x50_256_changes, {160, 50}, ColourMode::Palette256, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode_show, 160x50_24bit_every_cell, {160, 50}, ColourMode::TrueColour, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode_show, 160x50_24bit_changes, {160, 50}, ColourMode::TrueColour, true)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
