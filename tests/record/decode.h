#pragma once
// Readers of what the recorder writes, for the tests: each file is decoded frame by frame into
// what a viewer shows, one RGB colour a pixel (0x00RRGGBB).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace record_test {

struct Shown {
	std::vector<std::uint32_t> pixels;
	// GIF: hundredths of a second. APNG: the delay's fraction as written.
	std::uint32_t delay_num = 0;
	std::uint32_t delay_den = 100;
	// The rectangle the frame drew.
	int x = 0;
	int y = 0;
	int w = 0;
	int h = 0;
	// APNG: the rectangle's pixels that were transparent, keeping the frame before.
	int kept = 0;
};

struct Decoded {
	int width = 0;
	int height = 0;
	std::vector<Shown> frames;
	std::string error;  // empty when the file read cleanly
	int colour_type = -1; // APNG: 2 true colour, 3 indexed
	std::uint32_t declared_frames = 0; // APNG: acTL's count
	std::uint32_t phys_x = 0; // APNG: pHYs, 0 when absent
	std::uint32_t phys_y = 0;
	std::optional<std::uint32_t> transparent_colour; // APNG: tRNS of a true colour file
};

// With giflib, composing each frame over the last (disposal "leave", transparency honoured).
Decoded decode_gif(const std::string& path);

// By reading the chunks: CRCs checked, IDAT and fdAT inflated and unfiltered, fcTL rectangles
// drawn over the frame before, replacing it or, where tRNS makes a pixel transparent, keeping
// it. A pixel left transparent reads as 0xFF000000.
Decoded decode_apng(const std::string& path);
// The same of a file's bytes.
Decoded decode_apng_bytes(const std::string& bytes);

struct Y4m {
	std::string header;
	int width = 0;
	int height = 0;
	// Y, U and V planes of each frame.
	std::vector<std::vector<std::uint8_t>> frames;
};

Y4m decode_y4m(const std::string& path);

} // namespace record_test
