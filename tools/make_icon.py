#!/usr/bin/env python3
"""Draw palette-show's icon: the show's fan of lines in its fire colours, as SVG, or as
the pixels of the window's icon.

Usage: make_icon.py > packaging/palette-show.svg
       make_icon.py --window > src/frontends/window/window_icon_pixels.cpp

The show draws a line from the centre of the screen to every border pixel, going round
clockwise from the top left corner, each in the colour register after the last by 0.246,
so that the fan passes once through the 255 registers it cycles. With the fire palette
loaded (black, red, yellow, white, back to black) it turns into a ring of flame. The icon
draws the same fan on a square: one wedge for each run of rays that share a register,
coloured with the fire palette as the show builds it.
"""

import sys

SIZE = 256           # the square's side, in SVG units
CORNER = 28          # the rounding of the square's corners
RAYS_PER_SIDE = 260  # border points on each side: 1,040 rays, as many as the show draws
WINDOW_ICON_SIDE = 64  # the window's icon, in pixels


def fire_palette():
    """The fire gradient, as the show builds it: six-bit levels stepped in 7.9 fixed point."""
    keys = [(0, 0, 0, 0), (63, 0, 0, 64), (63, 63, 0, 128), (63, 63, 63, 192), (0, 0, 0, 255)]
    palette = [(0, 0, 0)] * 256
    for (r0, g0, b0, e0), (r1, g1, b1, e1) in zip(keys, keys[1:]):
        span = (e1 - e0) or 1
        steps = [int((end - start) * 512 / span) for start, end in ((r0, r1), (g0, g1), (b0, b1))]
        levels = [r0 * 512, g0 * 512, b0 * 512]
        for entry in range(e0, e1):
            palette[entry] = tuple(level >> 9 for level in levels)
            levels = [(level + step) & 0xFFFF for level, step in zip(levels, steps)]
    return palette


def border_points():
    """The border points clockwise from the top left corner, as the show visits them."""
    n = RAYS_PER_SIDE
    step = SIZE / n
    points = [(i * step, 0.0) for i in range(n)]
    points += [(SIZE, i * step) for i in range(n)]
    points += [(SIZE - i * step, SIZE) for i in range(n)]
    points += [(0.0, SIZE - i * step) for i in range(n)]
    return points


def ray_registers(count):
    """The colour register of each ray: an accumulator stepped by 0.246, back to 1 past 255."""
    accumulator = 1.0
    registers = []
    for _ in range(count):
        total = accumulator + 0.246
        accumulator = total
        registers.append(int(total) & 0xFF)
        if accumulator > 255.0:
            accumulator = 1.0
    return registers


def hex_colour(rgb):
    return "#%02x%02x%02x" % tuple(round(level * 255 / 63) for level in rgb)


def window_icon(side, samples=4):
    """The icon as side x side RGBA pixels: each pixel the mean of samples x samples points
    in it, every point the colour of the wedge it falls in (the ray from the centre through
    it meets the border between two of the show's points), outside the rounded square
    transparent."""
    palette = fire_palette()
    points = border_points()
    registers = ray_registers(len(points))
    step = SIZE / RAYS_PER_SIDE
    centre = SIZE / 2
    unit = SIZE / side
    radius = CORNER

    def inside(x, y):
        # The rounded square: only the corners' quarter circles cut anything away.
        cx = min(max(x, radius), SIZE - radius)
        cy = min(max(y, radius), SIZE - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2

    def colour_at(x, y):
        dx, dy = x - centre, y - centre
        reach = max(abs(dx), abs(dy))
        if reach == 0:
            return palette[registers[0]]
        bx, by = centre + dx * centre / reach, centre + dy * centre / reach
        if abs(dy) >= abs(dx) and dy < 0:
            t = bx                          # the top side, left to right
        elif abs(dx) >= abs(dy) and dx > 0:
            t = SIZE + by                   # the right side, downwards
        elif abs(dy) >= abs(dx) and dy > 0:
            t = 2 * SIZE + (SIZE - bx)      # the bottom side, right to left
        else:
            t = 3 * SIZE + (SIZE - by)      # the left side, upwards
        return palette[registers[int(t / step) % len(points)]]

    pixels = []
    for row in range(side):
        for column in range(side):
            total = [0, 0, 0]
            covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (column + (sx + 0.5) / samples) * unit
                    y = (row + (sy + 0.5) / samples) * unit
                    if inside(x, y):
                        rgb = colour_at(x, y)
                        total = [a + round(level * 255 / 63) for a, level in zip(total, rgb)]
                        covered += 1
            if covered == 0:
                pixels.append((0, 0, 0, 0))
            else:
                r, g, b = (round(a / covered) for a in total)
                pixels.append((r, g, b, round(covered * 255 / (samples * samples))))
    return pixels


def print_window_icon(side):
    pixels = window_icon(side)
    print("// The window's icon: the menu entry's artwork, the show's fan of lines in its fire")
    print(f"// colours on a rounded square, as {side} x {side} pixels, 0xRRGGBBAA each.")
    print("//")
    print("// Generated by tools/make_icon.py --window from the geometry packaging/palette-show.svg")
    print("// is drawn with. Do not edit by hand; regenerate instead.")
    print()
    print('#include "frontends/window/window_icon.h"')
    print()
    print("namespace window {")
    print()
    print("const std::array<std::uint32_t, window_icon_side * window_icon_side> window_icon_pixels = {")
    for row in range(side):
        values = pixels[row * side:(row + 1) * side]
        for start in range(0, side, 8):
            line = ", ".join("0x%02x%02x%02x%02x" % p for p in values[start:start + 8])
            print(f"\t{line},")
    print("};")
    print()
    print("} // namespace window")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--window":
        print_window_icon(WINDOW_ICON_SIDE)
        return
    palette = fire_palette()
    points = border_points()
    registers = ray_registers(len(points))
    centre = SIZE / 2

    # Runs of rays with one register become one wedge: the centre and the run's border
    # points, up to the first point of the next run so that the wedges meet.
    wedges = []
    start = 0
    for i in range(1, len(points) + 1):
        if i == len(points) or registers[i] != registers[start]:
            corners = points[start:i + 1] if i < len(points) else points[start:] + points[:1]
            wedges.append((registers[start], corners))
            start = i

    print('<?xml version="1.0" encoding="UTF-8"?>')
    print(f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">')
    print('  <title>palette-show</title>')
    print('  <defs>')
    print(f'    <clipPath id="screen"><rect width="{SIZE}" height="{SIZE}" rx="{CORNER}"/></clipPath>')
    print('  </defs>')
    print('  <g clip-path="url(#screen)">')
    print(f'    <rect width="{SIZE}" height="{SIZE}" fill="#000000"/>')
    for register, corners in wedges:
        colour = hex_colour(palette[register])
        if colour == "#000000":
            continue
        path = " ".join(f"{x:g},{y:g}" for x, y in [(centre, centre)] + corners)
        # A thin stroke of the same colour closes the hairlines anti-aliasing leaves between
        # neighbouring wedges.
        print(f'    <polygon points="{path}" fill="{colour}" stroke="{colour}" stroke-width="0.6"/>')
    print('  </g>')
    print('</svg>')


if __name__ == "__main__":
    main()
