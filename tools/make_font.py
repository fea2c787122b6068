#!/usr/bin/env python3
"""Build the VGA text-mode character generator table from u_vga16 console fonts.

Usage: make_font.py FONT.psf.gz [FONT.psf.gz ...] > src/machine/vga/font_8x16.cpp

Each argument is a PSF1 or PSF2 console font (optionally gzip-compressed) of
8x16 glyphs that carries a Unicode table, as found in Debian's console fonts
(the *-VGA16 ones are built from u_vga16). For every byte of code page 437 the
glyph for its Unicode code point is taken from the first font that has one.
Bytes no font covers are reported on stderr and left blank.

Order matters: list the 512-glyph fonts (FullGreek-VGA16, FullCyrSlav-VGA16)
first. The 256-glyph ones lack the double-line box pieces and map those code
points onto single-line look-alikes in their Unicode tables. The shipped
table was made with:

    make_font.py FullGreek-VGA16.psf.gz Uni2-VGA16.psf.gz
"""

import gzip
import os
import struct
import sys

# Code page 437 as shown on screen: 0x01-0x1F and 0x7F are the graphic
# characters the character generator draws, not control codes. 0x00 is blank.
CP437 = [
    None, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
] + list(range(0x20, 0x7F)) + [
    0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
]
assert len(CP437) == 256

# Look-alike code points tried, in order, only when no font has the usual one.
FALLBACKS = {
    0x00DF: [0x03B2],          # sharp s / beta
    0x00B5: [0x03BC],          # micro sign / mu
    0x03C6: [0x03D5, 0x0278],  # phi
    0x03B5: [0x2208],          # epsilon / element of
    0x2219: [0x22C5, 0x00B7],  # bullet operator
    0x2261: [0x2263],          # identical to
    0x25BA: [0x25B6, 0x25B8],  # right-pointing pointer / triangle
    0x25C4: [0x25C0, 0x25C2],  # left-pointing pointer / triangle
    0x00A0: [0x0020],          # no-break space
}

HEIGHT = 16
WIDTH = 8

LICENCE = """\
Copyright \u00a9 2000, 2001 by Dmitry Bolkhovityanov.  All Rights Reserved.

Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is fur-
nished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in
all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FIT-
NESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.  IN NO EVENT SHALL THE
XFREE86 PROJECT BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER
IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CON-
NECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.

Except as contained in this notice, the name of Dmitry Bolkhovityanov
shall not be used in advertising or otherwise to promote the sale, use
or other dealings in this Software without prior written authorization
from the Dmitry Bolkhovityanov.
"""


class FontError(Exception):
    pass


def read_font_file(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    return data


def parse_psf1(data):
    """Return (glyphs, {code point: glyph index}) for a PSF1 font."""
    mode, charsize = data[2], data[3]
    count = 512 if mode & 0x01 else 256
    if not mode & 0x02:
        raise FontError("no Unicode table")
    if charsize != HEIGHT:
        raise FontError("glyphs are %d rows, need %d" % (charsize, HEIGHT))
    end = 4 + count * charsize
    if len(data) < end:
        raise FontError("truncated glyph data")
    glyphs = [data[4 + i * charsize:4 + (i + 1) * charsize] for i in range(count)]

    mapping = {}
    pos = end
    for index in range(count):
        in_sequence = False
        while True:
            if pos + 2 > len(data):
                raise FontError("truncated Unicode table")
            (value,) = struct.unpack_from("<H", data, pos)
            pos += 2
            if value == 0xFFFF:
                break
            if value == 0xFFFE:
                # Combining sequences follow; they never name a single
                # character, so only the plain entries before them count.
                in_sequence = True
                continue
            if not in_sequence:
                mapping.setdefault(value, index)
    return glyphs, mapping


def parse_psf2(data):
    """Return (glyphs, {code point: glyph index}) for a PSF2 font."""
    (_, version, header_size, flags, count, charsize, height, width) = struct.unpack_from(
        "<8I", data, 0)
    if not flags & 0x01:
        raise FontError("no Unicode table")
    if height != HEIGHT or width != WIDTH:
        raise FontError("glyphs are %dx%d, need %dx%d" % (width, height, WIDTH, HEIGHT))
    if charsize != HEIGHT:
        raise FontError("unexpected glyph size %d" % charsize)
    end = header_size + count * charsize
    if len(data) < end:
        raise FontError("truncated glyph data")
    glyphs = [data[header_size + i * charsize:header_size + (i + 1) * charsize] for i in range(count)]

    mapping = {}
    pos = end
    for index in range(count):
        stop = data.find(b"\xff", pos)
        if stop < 0:
            raise FontError("truncated Unicode table")
        entry = data[pos:stop]
        pos = stop + 1
        plain = entry.split(b"\xfe", 1)[0]
        try:
            text = plain.decode("utf-8")
        except UnicodeDecodeError:
            raise FontError("bad UTF-8 in Unicode table for glyph %d" % index)
        for ch in text:
            mapping.setdefault(ord(ch), index)
    return glyphs, mapping


def load_font(path):
    data = read_font_file(path)
    if data[:2] == b"\x36\x04":
        return parse_psf1(data)
    if data[:4] == b"\x72\xb5\x4a\x86":
        return parse_psf2(data)
    raise FontError("not a PSF font")


def find_glyph(fonts, code_point):
    """Return (glyph, font name) for the first font that maps code_point, or None."""
    for name, glyphs, mapping in fonts:
        index = mapping.get(code_point)
        if index is not None:
            return glyphs[index], name
    return None


def build_table(fonts):
    table = []
    sources = {}
    missing = []
    for byte, code_point in enumerate(CP437):
        if code_point is None:
            table.append(bytes(HEIGHT))
            continue
        found = find_glyph(fonts, code_point)
        if found is None:
            for alternative in FALLBACKS.get(code_point, []):
                found = find_glyph(fonts, alternative)
                if found is not None:
                    print("make_font: 0x%02X: no glyph for U+%04X, using U+%04X"
                          % (byte, code_point, alternative), file=sys.stderr)
                    break
        if found is None:
            print("make_font: 0x%02X: no glyph for U+%04X, left blank" % (byte, code_point),
                  file=sys.stderr)
            missing.append(byte)
            table.append(bytes(HEIGHT))
            continue
        glyph, name = found
        table.append(glyph)
        sources[name] = sources.get(name, 0) + 1
    return table, sources, missing


def write_source(table, font_names, out):
    out.write("// VGA text-mode character generator: 8x16 glyphs in code page 437 order.\n")
    out.write("//\n")
    out.write("// Generated by tools/make_font.py from the u_vga16 font as shipped in\n")
    out.write("// Debian's console fonts (%s).\n" % ", ".join(font_names))
    out.write("// Do not edit by hand; regenerate instead.\n")
    out.write("//\n")
    out.write("// u_vga16 licence:\n")
    out.write("//\n")
    for line in LICENCE.splitlines():
        out.write(("// " + line).rstrip() + "\n")
    out.write("\n")
    out.write('#include "machine/vga/font.h"\n')
    out.write("\n")
    out.write("namespace machine {\n")
    out.write("\n")
    out.write("const std::uint8_t vga_font_8x16[256][16] = {\n")
    for byte, glyph in enumerate(table):
        rows = ", ".join("0x%02X" % row for row in glyph)
        out.write("\t{%s}, // 0x%02X\n" % (rows, byte))
    out.write("};\n")
    out.write("\n")
    out.write("} // namespace machine\n")


def main(argv):
    if len(argv) < 2:
        print("usage: %s FONT.psf[.gz] [FONT.psf[.gz] ...]" % argv[0], file=sys.stderr)
        return 2
    fonts = []
    for path in argv[1:]:
        try:
            glyphs, mapping = load_font(path)
        except (OSError, FontError, struct.error) as err:
            print("make_font: %s: %s" % (path, err), file=sys.stderr)
            return 1
        fonts.append((path, glyphs, mapping))

    table, sources, missing = build_table(fonts)
    for path, _, _ in fonts:
        print("make_font: %s: %d glyphs" % (path, sources.get(path, 0)), file=sys.stderr)
    if missing:
        print("make_font: %d bytes left blank" % len(missing), file=sys.stderr)

    sys.stdout.reconfigure(encoding="utf-8")
    write_source(table, [os.path.basename(path) for path, _, _ in fonts], sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
