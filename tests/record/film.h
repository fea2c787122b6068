#pragma once
// Frames made by hand, as the VGA hands them to a front end: a 320 x 200 picture and its
// colours, changed between frames as a test needs, with what each frame looks like kept for
// comparing with what a recording shows.

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "frontends/record/recorder.h"
#include "machine/vga/frame.h"

namespace record_test {

class Film {
public:
	Film();

	// Hands the next frame to the recorder; count frames alike.
	void shoot(record::Recorder& recorder, int count = 1);

	// Palette animation: every entry moves up by one.
	void rotate();
	// A fade: every level one lower, down to 0.
	void darken();
	// Drawing: a rectangle of one index.
	void paint(int x, int y, int w, int h, std::uint8_t index);
	// Every entry a shade of one grey level: few colours in all.
	void grey(std::uint8_t level);

	// Frames shot so far, and what frame n looked like (0x00RRGGBB a pixel).
	std::size_t frames() const { return shown_.size(); }
	const std::vector<std::uint32_t>& looks(std::size_t n) const;
	bool same_look(std::size_t a, std::size_t b) const { return shown_[a] == shown_[b]; }

	static constexpr int Width = machine::GraphicsWidth;
	static constexpr int Height = machine::GraphicsHeight;

private:
	struct State {
		std::size_t pixels;
		std::size_t colours;
		friend bool operator==(const State&, const State&) = default;
	};

	std::vector<std::uint8_t> pixels_;
	std::array<machine::Rgb, 256> colours_{};
	bool pixels_kept_ = false;
	bool colours_kept_ = false;
	std::vector<std::vector<std::uint8_t>> pixel_versions_;
	std::vector<std::array<machine::Rgb, 256>> colour_versions_;
	std::vector<State> shown_;
	mutable std::map<std::pair<std::size_t, std::size_t>, std::vector<std::uint32_t>> looks_;
};

} // namespace record_test
