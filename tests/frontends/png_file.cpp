/*
 * Decodes a PNG file through libpng's simplified API, leaving an empty image and a test failure
 * when the header cannot be read.
 */
#include "png_file.h"

#include <gtest/gtest.h>
#include <png.h>

namespace testing_support {

RgbImage read_rgb_png(const std::string& path)
{
	RgbImage image;
	png_image png{};
	png.version = PNG_IMAGE_VERSION;
	if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
		ADD_FAILURE() << "cannot read " << path;
		return image;
	}
	// Chosen before the buffer is sized, since PNG_IMAGE_SIZE depends on it.
	png.format = PNG_FORMAT_RGB;
	image.width = static_cast<int>(png.width);
	image.height = static_cast<int>(png.height);
	image.rgb.resize(PNG_IMAGE_SIZE(png));
	png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr);
	return image;
}

} // namespace testing_support
