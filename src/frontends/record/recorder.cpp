#include "frontends/record/recorder.h"

#include <cassert>
#include <cstdio>
#include <memory>
#include <numeric>

#include "frontends/common/escaped.h"
#include "frontends/record/apng_writer.h"

namespace record {

namespace {

std::string megabytes(std::uint64_t bytes)
{
	char text[32];
	std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
	return text;
}

} // namespace

Recorder::Recorder(Settings settings) : settings_(std::move(settings))
{
	const auto format = format_of(settings_.path);
	assert(format);
	format_ = format.value_or(Format::Gif);
}

std::string Recorder::open()
{
	return sink_.open(settings_.path);
}

void Recorder::frame(const machine::Frame& frame)
{
	if (frame.time + machine::TicksPerFrame > settings_.from && frame.time < settings_.to) {
		clip_.add(frame);
	}
}

std::string Recorder::finish(const EncodeProgress& progress)
{
	if (clip_.empty()) {
		sink_.discard();
		return "nothing recorded to " + frontends::escaped(settings_.path) + ": no frame was shown in the time asked for";
	}
	// The output's size, and the shape of its pixels: both modes fill a 4:3 screen.
	const int source_w = clip_.width();
	const int source_h = clip_.height();
	const int scale = settings_.scale;
	const int width = scale > 0 ? source_w * scale : source_w;
	const int height = scale > 0 ? source_w * 3 / 4 * scale : source_h;
	WriterSettings writing;
	writing.width = width;
	writing.height = height;
	if (scale == 0) {
		// A pixel's width to its height: 5 : 6 for 320 x 200, 20 : 27 for 720 x 400.
		const int g = std::gcd(4 * height, 3 * width);
		writing.pixel_w = 4 * height / g;
		writing.pixel_h = 3 * width / g;
	}
	writing.total_frames = clip_.frames();
	writing.gif_frame_cs = settings_.gif_frame_cs;
	if (format_ == Format::Apng) {
		writing.palette = shown_colours(clip_, width, height).value_or(std::vector<machine::Rgb>{});
	}
	writing.apng_level = settings_.apng_level;
	std::unique_ptr<PictureWriter> writer = make_picture_writer(format_, sink_, writing);
	Playback playback(clip_, width, height);
	Picture picture;
	std::uint64_t done = 0;
	while (playback.next(picture) && !sink_.failed()) {
		writer->add(picture);
		done += picture.frames;
		if (progress) {
			progress(done, clip_.frames());
		}
	}
	writer->finish();
	const std::string error = writer->error();
	const std::uint64_t size = sink_.size();
	writer.reset();
	if (!error.empty()) {
		sink_.discard();
		return "cannot write " + frontends::escaped(settings_.path) + ": " + error;
	}
	if (const std::string failed = sink_.commit(); !failed.empty()) {
		return failed;
	}
	char seconds[32];
	std::snprintf(seconds, sizeof seconds, "%.2f",
		static_cast<double>(clip_.frames()) * 500.0 / static_cast<double>(FramesPer500Seconds));
	summary_ = "recorded " + frontends::escaped(settings_.path) + ": " + std::to_string(clip_.frames()) + " frames, " + seconds + " s, "
		+ std::to_string(width) + " x " + std::to_string(height) + ", " + megabytes(size);
	return {};
}

} // namespace record
