#pragma once
// Fast forward runs the show four times as fast, and its palette cycling with it: shown as it
// comes, the fire phase flashes eleven times a second over most of the picture. A live front
// end hands every picture it is about to show to a FlashLimit, which follows what was shown
// with the flash analysis (frontends/picture/flash.h); in fast forward it holds the picture on
// screen instead of showing one that would make any part of the picture change more than
// FastForwardTransitions times in a second (two and a half flashes), and it shows at most
// FastForwardPicturesPerSecond pictures. At normal speed every picture shows, unanalysed: the
// show is as the program makes it; the counts begin when fast forward does, from the picture
// then on screen.

#include "frontends/picture/flash.h"
#include "frontends/picture/frame_copy.h"
#include "frontends/picture/frame_picture.h"
#include "machine/vga/frame.h"

namespace frontends {

constexpr int FastForwardTransitions = 5;
constexpr double FastForwardPicturesPerSecond = 60.0;

class FlashLimit {
public:
	// Whether the frame's picture may be shown at seconds of real time; limited: in fast
	// forward. A picture shown counts for the pictures after it.
	bool admit(const machine::Frame& frame, double seconds, bool limited);
	bool admit(const FramePicture& picture, double seconds, bool limited);
	bool admit(const FlashSample& sample, double seconds, bool limited);

	const FlashCounter& counter() const { return counter_; }

private:
	bool shown_as_it_comes(double seconds);
	void begin_counting();

	FlashCounter counter_;
	bool counting_ = false;
	// The picture on screen when fast forward begins: the last one shown at normal speed.
	enum class Kept { Nothing, Frame, Sample };
	Kept kept_ = Kept::Nothing;
	FrameCopy on_screen_;
	FlashSample on_screen_sample_{};
	FramePicture picture_;
	double last_ = -1e300;
};

} // namespace frontends
