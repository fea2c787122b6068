/*
 * Turns a frame into indices with one colour table when one_palette() holds, else into full-colour
 * pixels at the size render_exact returns. Buffers of the form not chosen keep their old contents,
 * so indexed must be looked at first.
 */
#include "frontends/picture/frame_picture.h"

namespace frontends {

void picture_of(const machine::Frame& frame, FramePicture& picture)
{
	if (frame.one_palette()) {
		picture.indexed = true;
		picture.width = frame.width();
		picture.height = frame.height();
		picture.indices.resize(static_cast<std::size_t>(picture.width * picture.height));
		machine::render_indices(frame, picture.indices.data());
		picture.colours = frame.colours;
		return;
	}
	const machine::PictureSize size = machine::render_exact(frame, picture.pixels);
	picture.indexed = false;
	picture.width = size.width;
	picture.height = size.height;
}

FramePicture picture_of(const machine::Frame& frame)
{
	FramePicture picture;
	picture_of(frame, picture);
	return picture;
}

} // namespace frontends
