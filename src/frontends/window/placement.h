#pragma once
// Where the picture goes in the window: the VGA's picture fills a 4:3 screen whatever its mode
// (320 x 200 pixels are 1.2 times as tall as wide, 720 x 400 ones 1.35 times), or shows
// square pixels on request; centred with black bars, at a fixed scale or as large as fits.

namespace window {

struct Rect {
	int x = 0;
	int y = 0;
	int w = 0;
	int h = 0;
	friend bool operator==(const Rect&, const Rect&) = default;
};

struct Placement {
	Rect picture;
	// Whole factors to enlarge the picture by, sharply, before the last smooth step to its
	// size; with both exact, the picture is shown by them alone.
	int prescale_x = 1;
	int prescale_y = 1;
	bool exact = false;
};

// The size the picture of a source_w x source_h mode has on a monitor at scale 1.
Rect monitor_size(int source_w, int source_h, bool square_pixels);

// Places the picture in an output of output_w x output_h pixels. scale > 0 asks for that
// many times the monitor size (smaller if the output is too small); 0 fills the output.
// A size within 2% of one with whole factors in both directions snaps to it.
Placement place_picture(int output_w, int output_h, int source_w, int source_h, bool square_pixels, int scale);

// The largest whole scale, from 1 to at most scale, at which the monitor size of a
// source_w x source_h mode fits in area_w x area_h.
int fitting_scale(int area_w, int area_h, int source_w, int source_h, bool square_pixels, int scale);

} // namespace window
