#include "frontends/record/writers.h"

#include <sys/stat.h>

#include <cctype>
#include <string>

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

} // namespace

std::optional<Format> format_of(std::string_view path)
{
	// Standard output is a stream, whatever it leads to.
	if (path == "-") {
		return Format::Y4m;
	}
	if (ends_with(path, ".gif")) {
		return Format::Gif;
	}
	if (ends_with(path, ".apng") || ends_with(path, ".png")) {
		return Format::Apng;
	}
	if (ends_with(path, ".y4m")) {
		return Format::Y4m;
	}
	// A pipe, a FIFO or a device with no such name (/dev/stdout) gets the format made for
	// streaming into one.
	struct stat info;
	if (::stat(std::string(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
		return Format::Y4m;
	}
	return std::nullopt;
}

std::unique_ptr<PictureWriter> make_picture_writer(Format format, FileSink& sink, const WriterSettings& settings)
{
	switch (format) {
	case Format::Gif:
		return std::make_unique<GifWriter>(sink, settings.width, settings.height, settings.gif_frame_cs);
	case Format::Apng:
		// The pixel's width to its height, as ffmpeg reads and writes PNG's pHYs chunk (its
		// sample aspect ratio is the chunk's x over y): what players and converters of the
		// recording show.
		return std::make_unique<ApngWriter>(sink, settings.width, settings.height, settings.palette,
			PixelShape{static_cast<std::uint32_t>(settings.pixel_w), static_cast<std::uint32_t>(settings.pixel_h)},
			settings.apng_level, settings.apng_frames);
	case Format::Y4m:
		return std::make_unique<Y4mWriter>(sink, settings.width, settings.height, settings.pixel_w, settings.pixel_h);
	}
	return nullptr;
}

} // namespace record
