#pragma once
// The recording formats, and the encoder of each, made by format.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "frontends/record/file_sink.h"
#include "frontends/record/picture.h"
#include "machine/vga/dac.h"

namespace record {

enum class Format { Gif, Apng, Y4m };

// By the file name's extension, any case: .gif, .apng or .png (an animated PNG: viewers that
// know no animation show its first frame), .y4m; y4m too for a name of no such extension that
// leads to a pipe, a FIFO or a device, such as /dev/stdout, and for "-", standard output.
std::optional<Format> format_of(std::string_view path);

// What an encoder needs to know of the clip before its first picture.
struct WriterSettings {
	int width = 0;
	int height = 0;
	// The shape of a pixel, its width to its height (1:1 square).
	int pixel_w = 1;
	int pixel_h = 1;
	// GIF frames last this many hundredths of a second.
	int gif_frame_cs = 2;
	// APNG: the clip's colours for an indexed file, empty for true colour; zlib's level (0: by
	// the kind of picture).
	std::vector<machine::Rgb> palette;
	int apng_level = 0;
	// APNG: the frames the file will have, when known before the first; 0: filled in at the end.
	std::uint32_t apng_frames = 0;
};

std::unique_ptr<PictureWriter> make_picture_writer(Format format, FileSink& sink, const WriterSettings& settings);

} // namespace record
