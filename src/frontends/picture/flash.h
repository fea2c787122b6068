#pragma once
// An analysis of flashing in a sequence of pictures, an approximation of the general-flash
// and red-flash tests of WCAG 2.3.1. Each picture is taken as a 6 x 6 grid of cells, and
// every square of 2 x 2 cells (a third of the picture each way: at a usual viewing distance
// about the 10-degree field the guideline measures, 25 places overlapping by half) as one
// light: its mean linear red, green and blue. A transition is a change of a square's
// relative luminance by 0.1 or more against its last extreme, the darker state below 0.8; a
// red transition a change of its (R - G - B) x 320 (at least 0) by more than 20 with one of
// the two states saturated red (R / (R + G + B) of 0.8 or more). A flash is a pair of
// opposing transitions; the rate is the most transitions of any one square in any one
// second, halved.

#include <array>
#include <cstdint>
#include <deque>

#include "frontends/picture/frame_picture.h"

namespace frontends {

constexpr int FlashCells = 6; // cells a side
constexpr int FlashSquares = (FlashCells - 1) * (FlashCells - 1);

// A picture's light as the analysis takes it: each cell's mean linear red, green and blue.
struct FlashSample {
	std::array<float, FlashCells * FlashCells> red{};
	std::array<float, FlashCells * FlashCells> green{};
	std::array<float, FlashCells * FlashCells> blue{};
};

FlashSample flash_sample(const FramePicture& picture);
// pixels 0xXXRRGGBB, width x height.
FlashSample flash_sample(const std::uint32_t* pixels, int width, int height);

// The transitions of a sequence of pictures shown at given times, as they come.
class FlashCounter {
public:
	// The picture sample is shown from seconds on (times ascending).
	void add(const FlashSample& sample, double seconds);
	// The transitions that adding sample at seconds would make the most of any square, general
	// or red, in the second up to it.
	int transitions_with(const FlashSample& sample, double seconds) const;

	// The most flashes a second so far: general, and red.
	double general_rate() const { return most_general_ / 2.0; }
	double red_rate() const { return most_red_ / 2.0; }

private:
	// One light followed for transitions: its extremes and the way it last went.
	struct Track {
		bool started = false;
		int direction = 0; // +1 rising, -1 falling, 0 not yet
		float low = 0;     // before the first transition: the lowest and highest value
		bool low_flag = false;
		float high = 0;
		bool high_flag = false;
		float extreme = 0; // after it: the last extreme
		bool extreme_flag = false;
	};
	enum class Kind { General, Red };
	struct Square {
		Track luminance;
		Track red;
		std::deque<double> general_at; // times of its transitions in the last second
		std::deque<double> red_at;
	};
	// Whether value (with its flag: saturated red) makes a transition; the track follows it.
	static bool update(Track& track, float value, bool flag, Kind kind);
	// Adds sample at seconds to squares; the most transitions of a square in the last second.
	static void apply(std::array<Square, FlashSquares>& squares, const FlashSample& sample, double seconds,
		int& general, int& red);

	std::array<Square, FlashSquares> squares_{};
	int most_general_ = 0;
	int most_red_ = 0;
};

} // namespace frontends
