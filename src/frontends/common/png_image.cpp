/*
 * Encodes one-byte palette indices as a PNG held in memory: libpng hands its output to a callback
 * that appends it to a string. A frame is first rendered to indices, then takes the same path with
 * its own colours.
 */
#include "frontends/common/png_image.h"

#include <png.h>

#include <vector>

namespace frontends {

namespace {

void append(png_structp png, png_bytep data, png_size_t length)
{
	auto* out = static_cast<std::string*>(png_get_io_ptr(png));
	out->append(reinterpret_cast<const char*>(data), length);
}

// A string needs no flushing, but with a null callback libpng would use its default, which treats
// the io pointer as a FILE.
void flush(png_structp) {}

} // namespace

std::string encode_indexed_png(int width, int height, const std::uint8_t* indices,
	const machine::Rgb* palette, PixelAspect aspect)
{
	std::string out;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	// libpng reports errors by longjmp; nothing here owns anything that would leak.
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return {};
	}
	png_set_write_fn(png, &out, append, flush);
	png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
		PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	png_color colours[256];
	// All 256 entries are read, however few the indices use.
	for (int i = 0; i < 256; ++i) {
		colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
	}
	png_set_PLTE(png, info, colours, 256);
	// The unit is unknown, so only the ratio of x to y counts.
	if (aspect.x != aspect.y) {
		png_set_pHYs(png, info, aspect.x, aspect.y, PNG_RESOLUTION_UNKNOWN);
	}
	png_write_info(png, info);
	for (int y = 0; y < height; ++y) {
		// Rows lie width bytes apart without padding: at width 320, row 2 starts at byte 640.
		png_write_row(png, const_cast<png_bytep>(indices + static_cast<std::ptrdiff_t>(y) * width));
	}
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return out;
}

std::string encode_frame_png(const machine::Frame& frame)
{
	std::vector<std::uint8_t> indices(static_cast<std::size_t>(frame.width() * frame.height()));
	machine::render_indices(frame, indices.data());
	return encode_indexed_png(frame.width(), frame.height(), indices.data(), frame.colours.data());
}

} // namespace frontends
