/*
 * Turns pictures into the bytes of a PNG file with libpng, gathered in a string. A frame arrives
 * either as indices with a colour table or as packed colours; packed colours get a table of their
 * own when 256 entries suffice and are written as 24-bit colour otherwise. Both encoders keep
 * their libpng structures for one call only, share the callbacks that fill the string, and return
 * an empty string when libpng reports an error.
 */
#include "frontends/picture/png_image.h"

#include <png.h>

#include "frontends/picture/colour_table.h"
#include "frontends/picture/frame_picture.h"

#include <vector>

#include "frontends/text/seconds.h"

namespace frontends {

namespace {

void append(png_structp png, png_bytep data, png_size_t length)
{
	auto* out = static_cast<std::string*>(png_get_io_ptr(png));
	out->append(reinterpret_cast<const char*>(data), length);
}

// The string needs no flushing, but a null in place of this would make libpng use its own flush,
// which takes the io pointer for a FILE.
void flush(png_structp) {}

// The time a frame was shown at, in the file's text; nothing for an empty one. libpng copies
// the text before this returns.
void set_time(png_structp png, png_infop info, const std::string& seconds)
{
	if (seconds.empty()) {
		return;
	}
	png_text text{};
	text.compression = PNG_TEXT_COMPRESSION_NONE;
	text.key = const_cast<png_charp>(TimeKeyword);
	text.text = const_cast<png_charp>(seconds.c_str());
	text.text_length = seconds.size();
	png_set_text(png, info, &text, 1);
}

} // namespace

// The picture is width / (3 * width) = 1/3 unit wide and 1/4 unit high, so 4:3 at every size. The
// numbers are not reduced: 320 x 200 gives 960 and 800.
PixelAspect four_by_three(int width, int height)
{
	return {static_cast<std::uint32_t>(3 * width), static_cast<std::uint32_t>(4 * height)};
}

std::string encode_indexed_png(int width, int height, const std::uint8_t* indices,
	const machine::Rgb* palette, PixelAspect aspect, std::optional<machine::Ticks> time)
{
	const std::string seconds = time ? format_seconds_exactly(*time) : std::string();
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
	// All 256 entries are read whatever the indices use, so palette must point at that many.
	for (int i = 0; i < 256; ++i) {
		colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
	}
	png_set_PLTE(png, info, colours, 256);
	if (aspect.x != aspect.y) {
		png_set_pHYs(png, info, aspect.x, aspect.y, PNG_RESOLUTION_UNKNOWN);
	}
	// Has to come before png_write_info, which writes the chunks that go ahead of the pixels.
	set_time(png, info, seconds);
	png_write_info(png, info);
	for (int y = 0; y < height; ++y) {
		png_write_row(png, const_cast<png_bytep>(indices + static_cast<std::ptrdiff_t>(y) * width));
	}
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return out;
}

// Same order of libpng calls as the indexed encoder, without a palette. Rows follow each other
// with no padding, width * 3 bytes each.
std::string encode_rgb_png(
	int width, int height, const std::uint8_t* rgb, PixelAspect aspect, std::optional<machine::Ticks> time)
{
	const std::string seconds = time ? format_seconds_exactly(*time) : std::string();
	std::string out;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return {};
	}
	png_set_write_fn(png, &out, append, flush);
	png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
		PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	if (aspect.x != aspect.y) {
		png_set_pHYs(png, info, aspect.x, aspect.y, PNG_RESOLUTION_UNKNOWN);
	}
	set_time(png, info, seconds);
	png_write_info(png, info);
	for (int y = 0; y < height; ++y) {
		png_write_row(png, const_cast<png_bytep>(rgb + static_cast<std::ptrdiff_t>(y) * width * 3));
	}
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return out;
}

std::string encode_picture_png(
	int width, int height, const std::uint32_t* pixels, PixelAspect aspect, std::optional<machine::Ticks> time)
{
	const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
	std::vector<std::uint8_t> indices(count);
	std::vector<machine::Rgb> palette;
	if (index_colours(pixels, count, indices.data(), palette)) {
		// encode_indexed_png reads 256 entries: a picture of 3 colours gets 253 more that no index
		// refers to.
		palette.resize(256);
		return encode_indexed_png(width, height, indices.data(), palette.data(), aspect, time);
	}
	std::vector<std::uint8_t> rgb(count * 3);
	for (std::size_t i = 0; i < count; ++i) {
		// The top byte is dropped: 0xFF102030 becomes 10h, 20h, 30h.
		rgb[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
		rgb[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
		rgb[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
	}
	return encode_rgb_png(width, height, rgb.data(), aspect, time);
}

std::string encode_frame_png(const machine::Frame& frame)
{
	const FramePicture picture = picture_of(frame);
	if (picture.indexed) {
		return encode_screen_png(picture.width, picture.height, picture.indices.data(), picture.colours.data(), frame.time);
	}
	// The shape comes from the size the picture was drawn at, not the mode's, so a larger drawing
	// still fills 4:3.
	return encode_picture_png(picture.width, picture.height, picture.pixels.data(),
		four_by_three(picture.width, picture.height), frame.time);
}

std::string encode_screen_png(
	int width, int height, const std::uint8_t* indices, const machine::Rgb* colours, machine::Ticks time)
{
	return encode_indexed_png(width, height, indices, colours, four_by_three(width, height), time);
}

} // namespace frontends
