/*
 * Draws the picture once, then moves it by rotating and fading the shared palettes and sending
 * them to the DAC. A waiting key code ends the first two loops and stays queued until a later read
 * takes it.
 */
#include "show/palette_show.h"

#include "display/dac.h"
#include "display/retrace.h"
#include "palette/fades.h"
#include "palette/rotate.h"
#include "platform/pc.h"
#include "show/burst.h"
#include "show/palettes.h"

namespace {

// Every rotation leaves entry 255, black in every palette, where it is.
constexpr std::int16_t CycleFirst = 0;
constexpr std::int16_t CycleLast = 254;

constexpr int ForwardPasses = 200;
constexpr int FadeOutPasses = 128;

} // namespace

void fade_in_cycling(Palette& work, Palette& target)
{
	if (pc::dos_key_waiting()) {
		return;
	}
	do {
		rotate_palette(work, +1, CycleFirst, CycleLast);
		// Rotated in step with work, so that an entry keeps fading towards the same colour.
		rotate_palette(target, +1, CycleFirst, CycleLast);
		fade_up_step(work, target, 1);
		wait_retrace();
		upload_palette(work);
	} while (!pc::dos_key_waiting());
}

void palette_show()
{
	draw_burst();

	fade_in_cycling(work_palette, band_palette);
	cross_fade(band_palette, blue_palette);
	// Takes the code that ended the cycling; left waiting, it would end the next loop at once.
	pc::dos_read_key();

	while (!pc::dos_key_waiting()) {
		rotate_palette(blue_palette, -1, CycleFirst, CycleLast);
		upload_palette(blue_palette);
	}
	cross_fade(blue_palette, fire_palette);

	for (int pass = 0; pass < ForwardPasses; ++pass) {
		rotate_palette(fire_palette, +1, CycleFirst, CycleLast);
		upload_palette(fire_palette);
	}
	for (int pass = 0; pass < FadeOutPasses; ++pass) {
		rotate_palette(fire_palette, +1, CycleFirst, CycleLast);
		fade_down(fire_palette, 1);
		upload_palette(fire_palette);
	}
	// Takes the code that ended the blue rotation, so that the closing screen does not read it.
	pc::dos_read_key();
}
