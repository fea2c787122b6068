#include "frontends/live/flash_limit.h"

namespace frontends {

bool FlashLimit::admit(const machine::Frame& frame, double seconds, bool limited)
{
	if (limited && seconds - last_ < 1.0 / FastForwardPicturesPerSecond) {
		return false;
	}
	picture_of(frame, picture_);
	return admit(picture_, seconds, limited);
}

bool FlashLimit::admit(const FramePicture& picture, double seconds, bool limited)
{
	if (limited && seconds - last_ < 1.0 / FastForwardPicturesPerSecond) {
		return false;
	}
	return admit(flash_sample(picture), seconds, limited);
}

bool FlashLimit::admit(const FlashSample& sample, double seconds, bool limited)
{
	if (limited && seconds - last_ < 1.0 / FastForwardPicturesPerSecond) {
		return false;
	}
	if (limited && counter_.transitions_with(sample, seconds) > FastForwardTransitions) {
		return false;
	}
	counter_.add(sample, seconds);
	last_ = seconds;
	return true;
}

} // namespace frontends
