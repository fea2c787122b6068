#include "frontends/window/placement.h"

#include <algorithm>
#include <cmath>

namespace window {

Rect monitor_size(int source_w, int source_h, bool square_pixels)
{
	if (square_pixels) {
		return {0, 0, source_w, source_h};
	}
	return {0, 0, source_w, source_w * 3 / 4};
}

Placement place_picture(int output_w, int output_h, int source_w, int source_h, bool square_pixels, int scale)
{
	const Rect monitor = monitor_size(source_w, source_h, square_pixels);
	// The largest size of the monitor's shape that fits.
	const double fit = std::min(static_cast<double>(output_w) / monitor.w, static_cast<double>(output_h) / monitor.h);
	double factor = scale > 0 ? std::min(static_cast<double>(scale), fit) : fit;
	int w = std::max(1, static_cast<int>(std::floor(monitor.w * factor + 1e-9)));
	int h = std::max(1, static_cast<int>(std::floor(monitor.h * factor + 1e-9)));

	// Snap to whole factors of the source when they are close: (w, h) scaled down to the
	// nearest size that is a multiple of the source in both directions with the same shape.
	// Whole factors with the monitor's shape: kx * source_w : ky * source_h = monitor.w : monitor.h.
	for (int kx = std::max(1, w / source_w); kx >= 1 && kx * source_w * 50 >= w * 49; --kx) {
		const long ky_num = static_cast<long>(kx) * source_w * monitor.h;
		const long ky_den = static_cast<long>(source_h) * monitor.w;
		if (ky_num % ky_den == 0) {
			const int ky = static_cast<int>(ky_num / ky_den);
			if (ky * source_h <= h && ky * source_h * 50 >= h * 49) {
				w = kx * source_w;
				h = ky * source_h;
			}
			break;
		}
	}

	Placement placement;
	placement.picture = {(output_w - w) / 2, (output_h - h) / 2, w, h};
	placement.prescale_x = std::max(1, w / source_w);
	placement.prescale_y = std::max(1, h / source_h);
	placement.exact = placement.prescale_x * source_w == w && placement.prescale_y * source_h == h;
	return placement;
}

int fitting_scale(int area_w, int area_h, int source_w, int source_h, bool square_pixels, int scale)
{
	const Rect monitor = monitor_size(source_w, source_h, square_pixels);
	int fits = scale;
	while (fits > 1 && (monitor.w * fits > area_w || monitor.h * fits > area_h)) {
		--fits;
	}
	return std::max(1, fits);
}

} // namespace window
