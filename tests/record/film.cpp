/*
 * Produces synthetic frames for a recorder and remembers what they looked like. Changes to the
 * picture or colours mark the current copy as not kept; the next shoot stores a new version, and a
 * shot frame is just a pair of version numbers. Full RGB pictures are worked out from that pair on
 * request and cached, so long runs of similar frames stay small.
 */
#include "film.h"

namespace record_test {

Film::Film() : pixels_(static_cast<std::size_t>(Width * Height))
{
	// Diagonal bands over every index, and a gradient of distinct colours.
	for (int y = 0; y < Height; ++y) {
		for (int x = 0; x < Width; ++x) {
			// Indices run from 0 at the top left to (319 + 398) / 3 = 239 at the bottom right, so
			// the cast loses nothing.
			pixels_[static_cast<std::size_t>(y * Width + x)] = static_cast<std::uint8_t>((x + 2 * y) / 3);
		}
	}
	for (int i = 0; i < 256; ++i) {
		colours_[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
			static_cast<std::uint8_t>(i * 7)};
	}
}

void Film::shoot(record::Recorder& recorder, int count)
{
	if (!pixels_kept_) {
		pixel_versions_.push_back(pixels_);
		pixels_kept_ = true;
	}
	if (!colours_kept_) {
		colour_versions_.push_back(colours_);
		colours_kept_ = true;
	}
	for (int i = 0; i < count; ++i) {
		machine::Frame frame;
		// Numbering continues across calls, and the time follows from the number.
		frame.number = shown_.size();
		frame.time = machine::frame_start(frame.number);
		frame.mode = machine::VideoMode::Graphics;
		frame.colours = colours_;
		// Points at the live picture, which a later paint changes in place.
		frame.pixels = pixels_.data();
		recorder.frame(frame);
		shown_.push_back({pixel_versions_.size() - 1, colour_versions_.size() - 1});
	}
}

void Film::rotate()
{
	const machine::Rgb last = colours_[255];
	// Runs downwards so an entry is read before it is overwritten; the last one is saved first.
	for (std::size_t i = 255; i > 0; --i) {
		colours_[i] = colours_[i - 1];
	}
	colours_[0] = last;
	colours_kept_ = false;
}

void Film::darken()
{
	for (machine::Rgb& c : colours_) {
		c = {static_cast<std::uint8_t>(c.red > 0 ? c.red - 1 : 0), static_cast<std::uint8_t>(c.green > 0 ? c.green - 1 : 0),
			static_cast<std::uint8_t>(c.blue > 0 ? c.blue - 1 : 0)};
	}
	colours_kept_ = false;
}

void Film::paint(int x, int y, int w, int h, std::uint8_t index)
{
	for (int row = y; row < y + h; ++row) {
		for (int column = x; column < x + w; ++column) {
			pixels_[static_cast<std::size_t>(row * Width + column)] = index;
		}
	}
	pixels_kept_ = false;
}

void Film::grey(std::uint8_t level)
{
	for (std::size_t i = 0; i < 256; ++i) {
		// Gives four greys: level 10 makes 10, 26, 42 and 58. A level above 207 would wrap round
		// in the cast.
		const auto v = static_cast<std::uint8_t>((i % 4) * 16 + level);
		colours_[i] = {v, v, v};
	}
	colours_kept_ = false;
}

const std::vector<std::uint32_t>& Film::looks(std::size_t n) const
{
	const auto key = std::make_pair(shown_[n].pixels, shown_[n].colours);
	if (const auto found = looks_.find(key); found != looks_.end()) {
		return found->second;
	}
	const std::vector<std::uint8_t>& pixels = pixel_versions_[shown_[n].pixels];
	const auto& colours = colour_versions_[shown_[n].colours];
	std::vector<std::uint32_t> out(pixels.size());
	for (std::size_t i = 0; i < pixels.size(); ++i) {
		const machine::Rgb& c = colours[pixels[i]];
		out[i] = static_cast<std::uint32_t>(c.red) << 16 | static_cast<std::uint32_t>(c.green) << 8 | c.blue;
	}
	// The returned reference stays valid through later calls, as inserting into a std::map does
	// not move its elements.
	return looks_[key] = std::move(out);
}

} // namespace record_test
