#pragma once
// A zlib stream (deflate) made for pictures of areas and lines: runs of one pixel repeated,
// and rows that repeat rows above them a few pixels to the left or right.
//
// A match that goes on past the end of a run must come from a place whose run ends at the same
// distance ahead, so the matches looked for are only those aligned on where a run ends: the
// ends of runs are what is hashed, not every byte. That finds the long matches such pictures
// hold in far fewer tries than deflate's usual chains of every earlier byte (zlib's level 9
// follows up to 4,096 of them for each match), where the places inside a run, all alike, take
// up the chain. Short matches, which a picture of one dot a pixel has where each pixel differs
// from the one before, are looked for among the places where runs begin.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace record {

// data as one zlib stream (RFC 1950): header, deflate blocks with their own Huffman codes,
// Adler-32. pixel_bytes: how far apart the bytes of one colour repeat in a run (3 for RGB).
std::string deflate_pixels(std::span<const std::uint8_t> data, std::size_t pixel_bytes);

} // namespace record
