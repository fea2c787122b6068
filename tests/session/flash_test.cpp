// The flash analysis on pictures made to flash, and fast forward's pictures of the whole
// show, presented as a 60 Hz display shows them, through the limit the live front ends use.

#include <gtest/gtest.h>

#include <cstdio>
#include <variant>
#include <vector>

#include "frontends/live/flash_limit.h"
#include "frontends/live/host_controls.h"
#include "frontends/picture/flash.h"
#include "frontends/picture/frame_picture.h"
#include "frontends/session/key_script.h"
#include "frontends/session/session.h"
#include "show/main.h"

namespace {

using frontends::FlashCounter;
using frontends::FlashSample;

// A 60 x 60 picture of colour, with the cells of the top left corner (cells x cells of the
// 6 x 6 grid) in another.
FlashSample picture(std::uint32_t colour, std::uint32_t corner = 0, int cells = 0)
{
	std::vector<std::uint32_t> pixels(60 * 60, colour);
	for (int y = 0; y < cells * 10; ++y) {
		for (int x = 0; x < cells * 10; ++x) {
			pixels[static_cast<std::size_t>(y * 60 + x)] = corner;
		}
	}
	return frontends::flash_sample(pixels.data(), 60, 60);
}

struct Rates {
	double general;
	double red;
};

// Two pictures in turn, each held for 1 / (2 hz) seconds, for three seconds.
Rates alternate(const FlashSample& a, const FlashSample& b, double hz)
{
	FlashCounter counter;
	for (int n = 0; n < static_cast<int>(6 * hz); ++n) {
		counter.add(n % 2 == 0 ? a : b, n / (2 * hz));
	}
	return {counter.general_rate(), counter.red_rate()};
}

TEST(FlashAnalysis, CountsPairsOfOpposingTransitionsOfALargeEnoughArea)
{
	const FlashSample black = picture(0xFF000000);
	const FlashSample white = picture(0xFFFFFFFF);
	const FlashSample red = picture(0xFFFF0000);
	const FlashSample grey = picture(0xFF767676);     // relative luminance 0.18
	const FlashSample lighter = picture(0xFF8A8A8A);  // 0.25: a change of 0.07
	const FlashSample pale = picture(0xFFE8E8E8);     // 0.81
	const FlashSample dark_red = picture(0xFF400000); // saturated, 20 below red's level
	struct Case {
		const char* name;
		FlashSample a;
		FlashSample b;
		double hz;
		Rates want;
	};
	const Case cases[] = {
		{"black and white, five times a second", black, white, 5, {5, 0}},
		{"black and white, twice a second", black, white, 2, {2, 0}},
		{"a change smaller than 0.1", grey, lighter, 5, {0, 0}},
		{"both states too bright to count", pale, white, 5, {0, 0}},
		{"saturated red and black: a red flash too", black, red, 4, {4, 4}},
		{"saturated red and dark red", dark_red, red, 4, {4, 4}},
		{"a quarter of a square flashing is enough", black, picture(0xFF000000, 0xFFFFFFFF, 1), 5, {5, 0}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const Rates rates = alternate(c.a, c.b, c.hz);
		// Over three seconds, a second holds at most one transition more than its share.
		EXPECT_NEAR(rates.general, c.want.general, 0.5);
		EXPECT_NEAR(rates.red, c.want.red, 0.5);
	}
	// A fade is one transition, never a flash.
	FlashCounter fade;
	for (int level = 0; level < 256; level += 4) {
		fade.add(picture(0xFF000000u | static_cast<std::uint32_t>(level) * 0x010101u), level / 64.0);
	}
	EXPECT_LE(fade.general_rate(), 0.5);
}

// Each frame of the show as the analysis takes it, with its emulated time.
class Sampler : public machine::FrontEnd {
public:
	explicit Sampler(frontends::Session& session) : session_(session) {}
	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		session_.frame(machine, frame);
		frontends::picture_of(frame, picture_);
		frames.push_back({machine::to_seconds(frame.time), frontends::flash_sample(picture_)});
	}
	struct Sampled {
		double seconds;
		FlashSample sample;
	};
	std::vector<Sampled> frames;

private:
	frontends::Session& session_;
	frontends::FramePicture picture_;
};

std::vector<Sampler::Sampled> sample_show(const char* keys)
{
	frontends::RunSettings settings;
	settings.keys = std::get<std::vector<frontends::ScriptedKey>>(frontends::parse_key_script(keys));
	std::FILE* null = std::fopen("/dev/null", "w");
	frontends::Session session(settings, null);
	Sampler sampler(session);
	machine::Machine machine(settings.machine);
	machine.set_front_end(&sampler);
	EXPECT_TRUE(session.start(machine));
	machine.run(show::main);
	std::fclose(null);
	return std::move(sampler.frames);
}

TEST(FlashLimit, FastForwardShowsFewerThanThreeFlashesASecond)
{
	// The whole show with a phase of each kind held for a while: the fade-in and the first
	// cycling, the cross-fades, the reverse cycling and the red of the forward cycling.
	const auto frames = sample_show("Enter@1 Space@14 Space@26 x@38");
	ASSERT_GT(frames.size(), 2000u);
	FlashCounter normal;
	for (const auto& f : frames) {
		normal.add(f.sample, f.seconds);
	}
	std::printf("normal speed: %.1f general, %.1f red flashes a second at most\n", normal.general_rate(),
		normal.red_rate());

	// Fast forward on a 60 Hz display: at each refresh the latest frame of an emulated time
	// four times the real one, as it comes, or through the limit.
	FlashCounter unlimited;
	FlashCounter limited;
	frontends::FlashLimit limit;
	int refreshes = 0;
	int shown = 0;
	std::size_t next = 0;
	for (int k = 0;; ++k) {
		const double real = k / 60.0;
		while (next + 1 < frames.size() && frames[next + 1].seconds <= real * frontends::FastForwardTimes) {
			++next;
		}
		if (next + 1 >= frames.size()) {
			break;
		}
		const FlashSample& sample = frames[next].sample;
		unlimited.add(sample, real);
		++refreshes;
		if (limit.admit(sample, real, true)) {
			limited.add(sample, real);
			++shown;
		}
	}
	std::printf("fast forward at 60 Hz: %.1f general, %.1f red flashes a second as it comes; %.1f and %.1f through "
				"the limit, which showed %d of %d refreshes\n",
		unlimited.general_rate(), unlimited.red_rate(), limited.general_rate(), limited.red_rate(), shown, refreshes);
	EXPECT_GT(std::max(unlimited.general_rate(), unlimited.red_rate()), 3.0) << "the analysis sees fast forward flash";
	EXPECT_LT(limited.general_rate(), 3.0);
	EXPECT_LT(limited.red_rate(), 3.0);
	// The limit holds pictures where they would flash, not the whole way.
	EXPECT_GT(shown, refreshes / 4);
}

// A picture that turns from black to white and back at every refresh of fast forward: the
// limit lets through exactly the transitions a second allows, counting the change from the
// picture on screen when fast forward began, and never one more; whether it is handed the
// frames (as the window and the terminal do) or their samples (as the page does).
TEST(FlashLimit, AFlashingPictureGetsExactlyTheTransitionsASecondAllows)
{
	const FlashSample black = picture(0x000000);
	const FlashSample white = picture(0xFFFFFF);
	std::vector<std::uint8_t> pixels(machine::GraphicsWidth * machine::GraphicsHeight, 0);
	const auto frame = [&pixels](bool lit, int n) {
		machine::Frame f;
		f.number = static_cast<std::uint64_t>(n);
		f.time = machine::frame_start(f.number);
		f.mode = machine::VideoMode::Graphics;
		const auto level = static_cast<std::uint8_t>(lit ? 255 : 0);
		f.colours[0] = {level, level, level};
		f.pixels = pixels.data();
		return f;
	};
	for (const bool frames : {false, true}) {
		SCOPED_TRACE(frames ? "frames" : "samples");
		frontends::FlashLimit limit;
		const auto admit = [&](int n, bool limited) {
			const double t = n / 60.0;
			return frames ? limit.admit(frame(n % 2 == 1, n), t, limited)
						  : limit.admit(n % 2 == 1 ? white : black, t, limited);
		};
		FlashCounter shown;
		// At normal speed: black, as it comes.
		EXPECT_TRUE(admit(0, false));
		shown.add(black, 0.0);
		for (int n = 1; n <= 180; ++n) {
			if (admit(n, true)) {
				shown.add(n % 2 == 1 ? white : black, n / 60.0);
			}
		}
		EXPECT_DOUBLE_EQ(shown.general_rate(), frontends::FastForwardTransitions / 2.0);
	}
}

} // namespace
