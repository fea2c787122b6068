// The recorder's deflate encoder on any bytes, in the shapes the APNG writer gives it: one,
// three or four bytes a pixel, runs of a pixel, copies from any distance (the window's edge
// among them), noise, and lengths across the edges of blocks and of the window. Every stream
// is a zlib stream that zlib inflates to exactly the bytes that went in, its Adler-32 checked
// and nothing after its end. Several streams of different sizes go through in one input, one
// after another on the same thread, as the frames of a recording do, so that whatever the
// encoder keeps from one call to the next meets every kind of call before it.

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontends/record/deflate.h"
#include "guarded.h"

namespace {

// A stream long enough to cross the 32 KiB window three times; all of an input's streams
// together short enough to keep the fuzzer fast (noise goes through at about 5 MB/s).
constexpr std::size_t MaxBytes = 100'000;
constexpr std::size_t MaxTotal = 200'000;
constexpr std::size_t MaxStreams = 6;
constexpr std::size_t PixelBytes[] = {1, 3, 4};
// Places where the encoder's limits are: the longest match, a stretch of tokens, the window.
constexpr std::size_t Edges[] = {3, 258, 259, 512, 1024, 32'768, 32'769, 65'536};

// Stops growing data at MaxBytes.
void append(std::vector<std::uint8_t>& data, std::uint8_t byte)
{
	if (data.size() < MaxBytes) {
		data.push_back(byte);
	}
}

// A pixel's worth of bytes from the input.
std::vector<std::uint8_t> pixel(fuzz::Input& in, std::size_t bytes)
{
	std::vector<std::uint8_t> out(bytes);
	for (std::uint8_t& b : out) {
		b = in.byte();
	}
	return out;
}

void run(std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& colour, std::size_t count)
{
	for (std::size_t i = 0; i < count && data.size() < MaxBytes; ++i) {
		for (const std::uint8_t b : colour) {
			append(data, b);
		}
	}
}

// Bytes no match shortens: a small generator's output.
void noise(std::vector<std::uint8_t>& data, std::uint32_t seed, std::size_t count)
{
	std::uint32_t x = seed * 2'654'435'761u + 1;
	for (std::size_t i = 0; i < count; ++i) {
		x ^= x << 13;
		x ^= x >> 17;
		x ^= x << 5;
		append(data, static_cast<std::uint8_t>(x >> 24));
	}
}

// How many of something: up to 8,191, or with the command's top bit up to 65,535. Short ones
// are the usual, so that most inputs go through fast; the window's edges are reached by
// these or by filling up to an edge.
std::size_t count(fuzz::Input& in, std::uint8_t command)
{
	const auto n = static_cast<std::uint16_t>(in.int16());
	return (command & 0x80) != 0 ? n : n % 8192u;
}

// One stream's bytes, built by the input's commands until an end command or the input's end.
// Each read of the input is a statement of its own, never two arguments of one call, so that
// every compiler reads an input in the same order (the seeds replay under g++ as they ran).
std::vector<std::uint8_t> build(fuzz::Input& in, std::size_t bpp)
{
	std::vector<std::uint8_t> data;
	while (in.left() > 0 && data.size() < MaxBytes) {
		const std::uint8_t command = in.byte();
		switch (command % 8) {
		case 0: { // bytes as they stand in the input
			const std::size_t wanted = in.byte() + 1u;
			const std::size_t n = std::min(wanted, in.left());
			for (std::size_t i = 0; i < n; ++i) {
				append(data, in.byte());
			}
			break;
		}
		case 1: { // a run of one pixel
			const std::vector<std::uint8_t> colour = pixel(in, bpp);
			run(data, colour, count(in, command));
			break;
		}
		case 2: { // a copy of what came before, from any distance
			if (data.empty()) {
				break;
			}
			const std::size_t distance = 1 + static_cast<std::uint16_t>(in.int16()) % data.size();
			const std::size_t length = static_cast<std::uint16_t>(in.int16()) % 2048;
			for (std::size_t i = 0; i < length; ++i) {
				append(data, data[data.size() - distance]);
			}
			break;
		}
		case 3: { // a copy from around the window's edge, or a row above shifted a few pixels
			const std::int8_t shift = static_cast<std::int8_t>(in.byte());
			const bool window = (command & 0x80) != 0;
			const std::size_t width = window ? 32'768 : (in.byte() + 1u) * bpp;
			const std::size_t distance = width + static_cast<std::size_t>(shift % 8 * static_cast<int>(window ? 1 : bpp));
			const std::size_t length = static_cast<std::uint16_t>(in.int16()) % 4096;
			if (distance == 0 || distance > data.size()) {
				break;
			}
			for (std::size_t i = 0; i < length; ++i) {
				append(data, data[data.size() - distance]);
			}
			break;
		}
		case 4: { // noise
			const std::uint8_t seed = in.byte();
			noise(data, seed, count(in, command));
			break;
		}
		case 5: { // up to just before, at or just after an edge, by a run or noise
			const std::size_t edge = Edges[in.byte() % std::size(Edges)];
			const std::int8_t off = static_cast<std::int8_t>(in.byte());
			const std::size_t target = (data.size() / edge + 1) * edge + static_cast<std::size_t>(off % 4);
			const std::vector<std::uint8_t> colour = pixel(in, 1);
			const bool noisy = (command & 0x80) != 0;
			while (data.size() < target && data.size() < MaxBytes) {
				if (noisy) {
					noise(data, colour[0] + static_cast<std::uint32_t>(data.size()), 1);
				} else {
					append(data, colour[0]);
				}
			}
			break;
		}
		case 6: { // a row of scanline filter bytes and pixels as the writer lays them out
			const std::size_t width = in.byte() + 1u;
			append(data, (command & 0x80) != 0 ? 2 : 0);
			const std::vector<std::uint8_t> colour = pixel(in, bpp);
			run(data, colour, width);
			break;
		}
		default: // the end of this stream
			return data;
		}
	}
	return data;
}

// zlib's inflate of the whole stream, by itself: true when it ends exactly at the stream's
// end, its check value right, and gives back exactly data.
bool inflates_to(const std::string& stream, const std::vector<std::uint8_t>& data)
{
	z_stream z{};
	if (inflateInit(&z) != Z_OK) {
		std::abort();
	}
	std::vector<std::uint8_t> out(data.size() + 64);
	z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
	z.avail_in = static_cast<uInt>(stream.size());
	z.next_out = out.data();
	z.avail_out = static_cast<uInt>(out.size());
	const int status = inflate(&z, Z_FINISH);
	const bool whole = status == Z_STREAM_END && z.avail_in == 0 && z.total_out == data.size();
	inflateEnd(&z);
	return whole && std::equal(data.begin(), data.end(), out.begin());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	fuzz::Input in(data, size);
	std::size_t total = 0;
	for (std::size_t s = 0; s < MaxStreams && (s == 0 || in.left() > 0) && total < MaxTotal; ++s) {
		const std::size_t bpp = PixelBytes[in.byte() % std::size(PixelBytes)];
		const std::vector<std::uint8_t> bytes = build(in, bpp);
		total += bytes.size();
		const std::string stream = record::deflate_pixels(bytes, bpp);
		fuzz::require(stream.size() >= 2 && static_cast<unsigned char>(stream[0]) == 0x78);
		fuzz::require(inflates_to(stream, bytes));
		// Each code is at most 15 bits and each block's header a few hundred bytes: twice the
		// bytes is far more than any stream needs.
		fuzz::require(stream.size() <= 2 * bytes.size() + 1024);
	}
	return 0;
}
