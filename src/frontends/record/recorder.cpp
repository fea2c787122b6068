#include "frontends/record/recorder.h"

#include <cassert>
#include <cctype>
#include <cstdio>
#include <memory>
#include <numeric>

#include "frontends/common/escaped.h"
#include "frontends/record/apng_writer.h"
#include "frontends/record/gif_writer.h"
#include "frontends/record/y4m_writer.h"

namespace record {

namespace {

bool ends_with(std::string_view text, std::string_view end)
{
	if (text.size() < end.size()) {
		return false;
	}
	for (std::size_t i = 0; i < end.size(); ++i) {
		if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i]) {
			return false;
		}
	}
	return true;
}

std::string megabytes(std::uint64_t bytes)
{
	char text[32];
	std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
	return text;
}

} // namespace

std::optional<Format> format_of(std::string_view path)
{
	if (ends_with(path, ".gif")) {
		return Format::Gif;
	}
	if (ends_with(path, ".apng") || ends_with(path, ".png")) {
		return Format::Apng;
	}
	if (ends_with(path, ".y4m")) {
		return Format::Y4m;
	}
	return std::nullopt;
}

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
	int shape_x = 1; // pixels per unit across and down: 6 : 5 for 320 x 200
	int shape_y = 1;
	if (scale == 0) {
		const int g = std::gcd(3 * width, 4 * height);
		shape_x = 3 * width / g;
		shape_y = 4 * height / g;
	}

	std::string error;
	std::unique_ptr<PictureWriter> writer;
	GifWriter* gif = nullptr;
	ApngWriter* apng = nullptr;
	switch (format_) {
	case Format::Gif:
		writer = std::make_unique<GifWriter>(sink_, width, height, clip_.frames(), settings_.gif_frame_cs);
		gif = static_cast<GifWriter*>(writer.get());
		break;
	case Format::Apng:
		writer = std::make_unique<ApngWriter>(sink_, width, height,
			shown_colours(clip_, width, height).value_or(std::vector<machine::Rgb>{}),
			PixelShape{static_cast<std::uint32_t>(shape_x), static_cast<std::uint32_t>(shape_y)},
			settings_.apng_level);
		apng = static_cast<ApngWriter*>(writer.get());
		break;
	case Format::Y4m:
		// The pixel's width to its height: the other way round from PNG's pixels per unit.
		writer = std::make_unique<Y4mWriter>(sink_, width, height, shape_y, shape_x);
		break;
	}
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
	if (gif != nullptr) {
		error = gif->error();
	} else if (apng != nullptr) {
		error = apng->error();
	}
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
