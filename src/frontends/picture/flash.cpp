/*
 * Measures how often regions of a picture sequence flash. flash_sample averages a picture's linear
 * light into a grid of cells; FlashCounter::apply then joins cells into overlapping squares, feeds
 * each square's luminance and redness to update, and keeps the times of the transitions found. add
 * commits a sample to the counter, while transitions_with tries one on a copy. Samples must come
 * in order of time, since old transitions are dropped from the front of each queue.
 */
#include "frontends/picture/flash.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace frontends {

namespace {

// sRGB levels 0..255 to linear light.
const std::array<float, 256>& linear_levels()
{
	// Built once, at the first call. Level 10 (0.039) takes the linear part and gives about 0.003;
	// level 128 takes the power curve and gives about 0.216.
	static const std::array<float, 256> table = [] {
		std::array<float, 256> t{};
		for (int i = 0; i < 256; ++i) {
			const double c = i / 255.0;
			t[static_cast<std::size_t>(i)]
				= static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
		}
		return t;
	}();
	return table;
}

struct Light {
	float red = 0;
	float green = 0;
	float blue = 0;
};

// The mean light of the square of 2 x 2 cells whose top left cell is n's.
Light square_light(const FlashSample& sample, int square)
{
	// Squares are numbered five to a row, cells six: square 7 is x 2, y 1, and covers cells 8, 9,
	// 14 and 15.
	const int x = square % (FlashCells - 1);
	const int y = square / (FlashCells - 1);
	Light light;
	for (int dy = 0; dy < 2; ++dy) {
		for (int dx = 0; dx < 2; ++dx) {
			const auto cell = static_cast<std::size_t>((y + dy) * FlashCells + x + dx);
			light.red += sample.red[cell] / 4;
			light.green += sample.green[cell] / 4;
			light.blue += sample.blue[cell] / 4;
		}
	}
	return light;
}

// Whether two states differ enough for a transition. The flags count only for red, where one of
// the two must be saturated; the 0.8 limit on the darker state applies only to luminance.
bool significant(float a, float b, bool flag_a, bool flag_b, bool red)
{
	if (red) {
		return std::fabs(a - b) > 20.0f && (flag_a || flag_b);
	}
	return std::fabs(a - b) >= 0.1f && std::min(a, b) < 0.8f;
}

template <class Add>
FlashSample sample_of(int width, int height, Add add)
{
	FlashSample sample;
	std::array<int, FlashCells * FlashCells> counts{};
	for (int y = 0; y < height; ++y) {
		const int row = y * FlashCells / height * FlashCells;
		for (int x = 0; x < width; ++x) {
			const int cell = row + x * FlashCells / width;
			add(sample, static_cast<std::size_t>(cell), y * width + x);
			++counts[static_cast<std::size_t>(cell)];
		}
	}
	for (std::size_t c = 0; c < counts.size(); ++c) {
		// A picture under six pixels wide or high leaves some cells without pixels; they stay 0
		// instead of dividing by zero.
		if (counts[c] > 0) {
			sample.red[c] /= static_cast<float>(counts[c]);
			sample.green[c] /= static_cast<float>(counts[c]);
			sample.blue[c] /= static_cast<float>(counts[c]);
		}
	}
	return sample;
}

} // namespace

FlashSample flash_sample(const std::uint32_t* pixels, int width, int height)
{
	const auto& linear = linear_levels();
	return sample_of(width, height, [&](FlashSample& s, std::size_t cell, int i) {
		const std::uint32_t p = pixels[i];
		s.red[cell] += linear[(p >> 16) & 0xFF];
		s.green[cell] += linear[(p >> 8) & 0xFF];
		s.blue[cell] += linear[p & 0xFF];
	});
}

FlashSample flash_sample(const FramePicture& picture)
{
	if (!picture.indexed) {
		return flash_sample(picture.pixels.data(), picture.width, picture.height);
	}
	const auto& linear = linear_levels();
	// The colours are made linear once, so that each pixel costs one table lookup.
	std::array<Light, 256> colours{};
	for (std::size_t i = 0; i < 256; ++i) {
		colours[i] = {linear[picture.colours[i].red], linear[picture.colours[i].green], linear[picture.colours[i].blue]};
	}
	return sample_of(picture.width, picture.height, [&](FlashSample& s, std::size_t cell, int i) {
		const Light& c = colours[picture.indices[static_cast<std::size_t>(i)]];
		s.red[cell] += c.red;
		s.green[cell] += c.green;
		s.blue[cell] += c.blue;
	});
}

bool FlashCounter::update(Track& track, float value, bool flag, Kind kind)
{
	const bool red = kind == Kind::Red;
	if (!track.started) {
		// The first value makes no transition; it becomes low, high and extreme at once. The
		// values follow the order of Track's fields.
		track = {true, 0, value, flag, value, flag, value, flag};
		return false;
	}
	// With no direction yet, both ends are kept, so that a rise or a fall can come first. For
	// 0.30, 0.25, 0.36 the range becomes 0.25 to 0.36, and the last value makes a rising
	// transition.
	if (track.direction == 0) {
		if (value < track.low) {
			track.low = value;
			track.low_flag = flag;
		}
		if (value > track.high) {
			track.high = value;
			track.high_flag = flag;
		}
		if (!significant(track.low, track.high, track.low_flag, track.high_flag, red)) {
			return false;
		}
		track.direction = value >= track.high ? 1 : -1;
		track.extreme = value;
		track.extreme_flag = flag;
		return true;
	}
	const bool onward = track.direction > 0 ? value >= track.extreme : value <= track.extreme;
	// Going on the same way only moves the extreme, so a long fade counts as one transition
	// however many pictures it takes.
	if (onward) {
		track.extreme = value;
		track.extreme_flag = flag;
		return false;
	}
	// A small step back leaves the extreme where it was. After a rise to 0.36, 0.28 is too close,
	// but a further fall to 0.25 is measured from 0.36 and counts.
	if (!significant(track.extreme, value, track.extreme_flag, flag, red)) {
		return false;
	}
	track.direction = -track.direction;
	track.extreme = value;
	track.extreme_flag = flag;
	return true;
}

void FlashCounter::apply(
	std::array<Square, FlashSquares>& squares, const FlashSample& sample, double seconds, int& general, int& red)
{
	general = 0;
	red = 0;
	for (int n = 0; n < FlashSquares; ++n) {
		Square& square = squares[static_cast<std::size_t>(n)];
		const Light light = square_light(sample, n);
		const float luminance = 0.2126f * light.red + 0.7152f * light.green + 0.0722f * light.blue;
		const float total = light.red + light.green + light.blue;
		// Black has a total of 0, and the first test keeps it from being divided by.
		const bool saturated = total > 0 && light.red / total >= 0.8f;
		const float redness = std::max(0.0f, light.red - light.green - light.blue) * 320.0f;
		if (update(square.luminance, luminance, false, Kind::General)) {
			square.general_at.push_back(seconds);
		}
		if (update(square.red, redness, saturated, Kind::Red)) {
			square.red_at.push_back(seconds);
		}
		// A second up to seconds: transitions later than seconds - 1.
		for (std::deque<double>* at : {&square.general_at, &square.red_at}) {
			// A transition exactly one second old is dropped: at 5.0, one at 4.0 goes and one at
			// 4.1 stays.
			while (!at->empty() && at->front() <= seconds - 1.0) {
				at->pop_front();
			}
		}
		general = std::max(general, static_cast<int>(square.general_at.size()));
		red = std::max(red, static_cast<int>(square.red_at.size()));
	}
}

void FlashCounter::add(const FlashSample& sample, double seconds)
{
	int general = 0;
	int red = 0;
	apply(squares_, sample, seconds, general, red);
	most_general_ = std::max(most_general_, general);
	most_red_ = std::max(most_red_, red);
}

int FlashCounter::transitions_with(const FlashSample& sample, double seconds) const
{
	// Working on a copy leaves the counter as it was, so several candidate pictures can be tried
	// before one is added. The result counts transitions, not flashes.
	std::array<Square, FlashSquares> squares = squares_;
	int general = 0;
	int red = 0;
	apply(squares, sample, seconds, general, red);
	return std::max(general, red);
}

} // namespace frontends
