#include "frontends/live/flash_limit.h"

namespace frontends {

bool FlashLimit::admit(const machine::Frame& frame, double seconds, bool limited)
{
	if (!limited) {
		on_screen_.assign(frame);
		kept_ = Kept::Frame;
		return shown_as_it_comes(seconds);
	}
	if (seconds - last_ < 1.0 / FastForwardPicturesPerSecond) {
		return false;
	}
	picture_of(frame, picture_);
	return admit(picture_, seconds, limited);
}

bool FlashLimit::admit(const FramePicture& picture, double seconds, bool limited)
{
	if (!limited) {
		on_screen_sample_ = flash_sample(picture);
		kept_ = Kept::Sample;
		return shown_as_it_comes(seconds);
	}
	if (seconds - last_ < 1.0 / FastForwardPicturesPerSecond) {
		return false;
	}
	return admit(flash_sample(picture), seconds, limited);
}

bool FlashLimit::admit(const FlashSample& sample, double seconds, bool limited)
{
	if (!limited) {
		on_screen_sample_ = sample;
		kept_ = Kept::Sample;
		return shown_as_it_comes(seconds);
	}
	begin_counting();
	if (seconds - last_ < 1.0 / FastForwardPicturesPerSecond) {
		return false;
	}
	if (counter_.transitions_with(sample, seconds) > FastForwardTransitions) {
		return false;
	}
	counter_.add(sample, seconds);
	last_ = seconds;
	return true;
}

// At normal speed nothing is analysed, which would cost a picture and its sample at every
// frame for nothing; the picture on screen is only kept, so that fast forward's counts begin
// from it and the change from it to fast forward's first picture counts too.
bool FlashLimit::shown_as_it_comes(double seconds)
{
	if (counting_) {
		counter_ = FlashCounter{};
		counting_ = false;
	}
	last_ = seconds;
	return true;
}

void FlashLimit::begin_counting()
{
	if (counting_) {
		return;
	}
	counting_ = true;
	if (kept_ == Kept::Frame) {
		picture_of(on_screen_.frame(), picture_);
		counter_.add(flash_sample(picture_), last_);
	} else if (kept_ == Kept::Sample) {
		counter_.add(on_screen_sample_, last_);
	}
	kept_ = Kept::Nothing;
}

} // namespace frontends
