/*
 * Builds the three gradients, shows the opening screen, runs the animation in graphics mode and
 * finishes in text mode. The gradients must be built before palette_show, which rotates and fades
 * those same global palettes in place.
 */
#include "show/main.h"

#include "display/dac.h"
#include "display/video_mode.h"
#include "palette/gradient.h"
#include "show/palette_show.h"
#include "show/palettes.h"
#include "show/text_screens.h"

namespace show {

int main()
{
	const GradientKey fire_keys[] = {
		{0, 0, 0, 0},
		{63, 0, 0, 64},
		{63, 63, 0, 128},
		{63, 63, 63, 192},
		{0, 0, 0, 255},
	};
	const GradientKey blue_keys[] = {
		{0, 0, 0, 0},
		{0, 0, 63, 32},
		{63, 63, 63, 96},
		{0, 0, 0, 255},
	};
	// Black and white in turn every 25 entries, black again at the end.
	GradientKey band_keys[11];
	for (int k = 0; k < 11; ++k) {
		const auto level = static_cast<std::uint8_t>(k % 2 == 1 ? 63 : 0);
		// For k = 9 this gives 225, a white key; k = 10 goes to 255 instead of 250, so the last
		// key closes the table.
		const auto entry = static_cast<std::uint8_t>(k < 10 ? 25 * k : 255);
		band_keys[k] = {level, level, level, entry};
	}

	build_gradient(fire_keys, 5, fire_palette);
	build_gradient(blue_keys, 4, blue_palette);
	build_gradient(band_keys, 11, band_palette);

	set_video_mode(TextMode);
	show_intro();

	set_video_mode(GraphicsMode);
	black_palette();
	palette_show();

	set_video_mode(TextMode);
	return show_outro();
}

} // namespace show
