#include "frontends/live/flash_limit.h"

namespace frontends {

bool FlashLimit::admit(const machine::Frame& frame, double seconds, bool limited)
{
	if (!limited) {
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
		return shown_as_it_comes(seconds);
	}
	if (seconds - last_ < 1.0 / FastForwardPicturesPerSecond) {
		return false;
	}
	if (counter_.transitions_with(sample, seconds) > FastForwardTransitions) {
		return false;
	}
	counter_.add(sample, seconds);
	counting_ = true;
	last_ = seconds;
	return true;
}

// At normal speed nothing is analysed, which would cost a picture and its sample at every
// frame for nothing: the counts begin afresh when fast forward does.
bool FlashLimit::shown_as_it_comes(double seconds)
{
	if (counting_) {
		counter_ = FlashCounter{};
		counting_ = false;
	}
	last_ = seconds;
	return true;
}

} // namespace frontends
