/*
 * Reads recorded GIF, APNG and YUV4MPEG2 files back into pictures that a test can compare. The GIF
 * and APNG decoders draw each frame's rectangle onto a running canvas and store a copy of the
 * whole canvas, so a frame that covers only part of the screen still yields a full picture. For
 * these two, a failure leaves a message in the result's error beside the frames finished before
 * it. The Y4M decoder has no error text: it drops its frames and marks the header instead.
 */
#include "decode.h"

#include <gif_lib.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace record_test {

namespace {

// A file that cannot be opened reads as an empty string, which the APNG decoder then reports as a
// missing signature and the Y4M decoder returns as a video without header or frames.
std::string read_all(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

// Bytes go through unsigned char first, since a plain char of 0x80 or more may be negative and
// would spread its sign over the higher bits. The caller must have four bytes at the offset: 00 00
// 01 40 gives 320.
std::uint32_t be32(const std::string& d, std::size_t at)
{
	return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) << 24
		| static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 16
		| static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 2])) << 8
		| static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 3]));
}

std::uint32_t be16(const std::string& d, std::size_t at)
{
	return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) << 8
		| static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1]));
}

// Picks the neighbour nearest to a + b - c, with ties going to a, then b; another tie order would
// decode different pixels. For a = 10, b = 20, c = 15 the estimate is 15, so c is returned.
int paeth(int a, int b, int c)
{
	const int p = a + b - c;
	const int pa = std::abs(p - a);
	const int pb = std::abs(p - b);
	const int pc = std::abs(p - c);
	return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Inflates and unfilters w x h pixels of bpp bytes each.
bool unpack(const std::string& compressed, int w, int h, int bpp, std::vector<std::uint8_t>& out)
{
	// In the inflated data each row has its filter type in front, one byte more than its pixels:
	// 320 x 200 at one byte a pixel inflates to 321 * 200 = 64,200 bytes.
	const auto row = static_cast<std::size_t>(w * bpp);
	std::vector<std::uint8_t> raw((row + 1) * static_cast<std::size_t>(h));
	uLongf size = static_cast<uLongf>(raw.size());
	// The size goes in as the buffer's capacity and comes back as the bytes written. A stream that
	// ends early with too few rows still returns Z_OK, so the size is compared as well.
	if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
			static_cast<uLong>(compressed.size()))
			!= Z_OK
		|| size != raw.size()) {
		return false;
	}
	out.assign(row * static_cast<std::size_t>(h), 0);
	for (int y = 0; y < h; ++y) {
		const std::uint8_t type = raw[static_cast<std::size_t>(y) * (row + 1)];
		const std::uint8_t* in = raw.data() + static_cast<std::size_t>(y) * (row + 1) + 1;
		std::uint8_t* cur = out.data() + static_cast<std::size_t>(y) * row;
		const std::uint8_t* up = y > 0 ? cur - row : nullptr;
		// The predictors come from bytes already unfiltered, to the left and in the row above, so
		// rows and bytes must be rebuilt in this order. Neighbours outside the picture count as 0,
		// and the left one is bpp bytes back, the same channel of the previous pixel.
		for (std::size_t i = 0; i < row; ++i) {
			const int a = i >= static_cast<std::size_t>(bpp) ? cur[i - static_cast<std::size_t>(bpp)] : 0;
			const int b = up != nullptr ? up[i] : 0;
			const int c = up != nullptr && i >= static_cast<std::size_t>(bpp) ? up[i - static_cast<std::size_t>(bpp)] : 0;
			int p = 0;
			switch (type) {
			case 0: p = 0; break;
			case 1: p = a; break;
			case 2: p = b; break;
			case 3: p = (a + b) / 2; break;
			case 4: p = paeth(a, b, c); break;
			default: return false;
			}
			// The sum wraps modulo 256, as the filter requires: 250 + 10 is stored as 4.
			cur[i] = static_cast<std::uint8_t>(in[i] + p);
		}
	}
	return true;
}

} // namespace

Decoded decode_gif(const std::string& path)
{
	Decoded decoded;
	int error = 0;
	GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
	if (gif == nullptr) {
		decoded.error = std::string("cannot open: ") + GifErrorString(error);
		return decoded;
	}
	if (DGifSlurp(gif) != GIF_OK) {
		decoded.error = std::string("cannot read: ") + GifErrorString(gif->Error);
		DGifCloseFile(gif, &error);
		return decoded;
	}
	decoded.width = gif->SWidth;
	decoded.height = gif->SHeight;
	std::vector<std::uint32_t> canvas(static_cast<std::size_t>(gif->SWidth * gif->SHeight), 0);
	for (int n = 0; n < gif->ImageCount; ++n) {
		const SavedImage& image = gif->SavedImages[n];
		GraphicsControlBlock control{};
		// Set beforehand because an image without a control block leaves this structure untouched.
		// Its disposal mode then stays 0, and the check below rejects the frame.
		control.TransparentColor = NO_TRANSPARENT_COLOR;
		DGifSavedExtensionToGCB(gif, n, &control);
		// An image's own colour map takes precedence over the file's shared one.
		const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
		const GifImageDesc& d = image.ImageDesc;
		if (map == nullptr || d.Left + d.Width > gif->SWidth || d.Top + d.Height > gif->SHeight
			|| control.DisposalMode != DISPOSE_DO_NOT) {
			decoded.error = "frame " + std::to_string(n) + " is not drawn over the last";
			// Leaves the loop rather than the function, so that the file is still closed.
			break;
		}
		for (int y = 0; y < d.Height; ++y) {
			for (int x = 0; x < d.Width; ++x) {
				const int index = image.RasterBits[y * d.Width + x];
				if (index == control.TransparentColor) {
					continue;
				}
				const GifColorType& c = map->Colors[index];
				canvas[static_cast<std::size_t>((d.Top + y) * gif->SWidth + d.Left + x)]
					= static_cast<std::uint32_t>(c.Red) << 16 | static_cast<std::uint32_t>(c.Green) << 8 | c.Blue;
			}
		}
		// The canvas is copied, as the next frame goes on drawing over it. GIF delays are in
		// hundredths of a second, hence the denominator 100.
		decoded.frames.push_back({canvas, static_cast<std::uint32_t>(control.DelayTime), 100, d.Left, d.Top, d.Width, d.Height});
	}
	DGifCloseFile(gif, &error);
	return decoded;
}

Decoded decode_apng(const std::string& path)
{
	return decode_apng_bytes(read_all(path));
}

Decoded decode_apng_bytes(const std::string& d)
{
	Decoded decoded;
	if (d.size() < 8 || d.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
		decoded.error = "no PNG signature";
		return decoded;
	}
	std::vector<std::uint32_t> palette;
	// A pixel no frame has drawn, or one drawn transparent, is Transparent: no colour a frame
	// could show.
	constexpr std::uint32_t Transparent = 0xFF00'0000;
	std::vector<std::uint32_t> canvas;
	// tRNS: the one true colour that is transparent.
	bool keyed = false;
	std::uint32_t key = 0;
	// The frame being read: its rectangle and delay, whether it is drawn over the canvas
	// (transparent pixels leaving it as it was), and its compressed data.
	bool in_frame = false;
	bool over = false;
	std::uint32_t fx = 0, fy = 0, fw = 0, fh = 0, num = 0, den = 0;
	std::string data;
	std::uint32_t next_sequence = 0;
	// Inflates and draws the frame collected so far, once the next fcTL or IEND shows that its
	// data is complete. With no frame open, as at the first fcTL, it does nothing and succeeds; on
	// false the error is already set.
	const auto end_frame = [&]() {
		if (!in_frame) {
			return true;
		}
		in_frame = false;
		const int bpp = decoded.colour_type == 2 ? 3 : 1;
		int kept = 0;
		std::vector<std::uint8_t> pixels;
		if (!unpack(data, static_cast<int>(fw), static_cast<int>(fh), bpp, pixels)) {
			decoded.error = "frame " + std::to_string(decoded.frames.size()) + " does not inflate";
			return false;
		}
		for (std::uint32_t y = 0; y < fh; ++y) {
			for (std::uint32_t x = 0; x < fw; ++x) {
				const std::size_t i = y * fw + x;
				std::uint32_t c = 0;
				if (bpp == 3) {
					c = static_cast<std::uint32_t>(pixels[3 * i]) << 16 | static_cast<std::uint32_t>(pixels[3 * i + 1]) << 8
						| pixels[3 * i + 2];
				} else if (pixels[i] < palette.size()) {
					c = palette[pixels[i]];
				}
				std::uint32_t& shown = canvas[(fy + y) * static_cast<std::uint32_t>(decoded.width) + fx + x];
				if (bpp == 3 && keyed && c == key) {
					// Counts the pixels that an over frame leaves as the canvas had them.
					kept += over ? 1 : 0;
					shown = over ? shown : Transparent;
				} else {
					shown = c;
				}
			}
		}
		decoded.frames.push_back(
			{canvas, num, den, static_cast<int>(fx), static_cast<int>(fy), static_cast<int>(fw), static_cast<int>(fh), kept});
		data.clear();
		return true;
	};
	std::size_t at = 8;
	// A chunk takes at least 12 bytes: length, type and CRC, four each.
	while (at + 12 <= d.size()) {
		const std::uint32_t length = be32(d, at);
		const std::string type = d.substr(at + 4, 4);
		if (at + 12 + length > d.size()) {
			decoded.error = "chunk " + type + " runs past the end";
			return decoded;
		}
		const std::string body = d.substr(at + 8, length);
		// The CRC covers the type and the body but not the length field, hence the four extra
		// bytes.
		const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(d.data() + at + 4), length + 4);
		if (crc != be32(d, at + 8 + length)) {
			decoded.error = "bad CRC in " + type;
			return decoded;
		}
		at += 12 + length;
		if (type == "IHDR") {
			decoded.width = static_cast<int>(be32(body, 0));
			decoded.height = static_cast<int>(be32(body, 4));
			decoded.colour_type = static_cast<unsigned char>(body[9]);
			canvas.assign(static_cast<std::size_t>(decoded.width * decoded.height), Transparent);
		} else if (type == "PLTE") {
			for (std::size_t i = 0; i + 2 < body.size(); i += 3) {
				palette.push_back(static_cast<std::uint32_t>(static_cast<unsigned char>(body[i])) << 16
					| static_cast<std::uint32_t>(static_cast<unsigned char>(body[i + 1])) << 8
					| static_cast<unsigned char>(body[i + 2]));
			}
		} else if (type == "tRNS" && decoded.colour_type == 2 && body.size() == 6) {
			keyed = true;
			// tRNS holds two bytes a sample, and the low one is the level at eight bits a channel.
			key = static_cast<std::uint32_t>(be16(body, 0) & 0xFF) << 16 | static_cast<std::uint32_t>(be16(body, 2) & 0xFF) << 8
				| (be16(body, 4) & 0xFF);
			decoded.transparent_colour = key;
		} else if (type == "acTL") {
			decoded.declared_frames = be32(body, 0);
		} else if (type == "pHYs") {
			decoded.phys_x = be32(body, 0);
			decoded.phys_y = be32(body, 4);
		} else if (type == "fcTL" || type == "fdAT") {
			// fcTL and fdAT chunks share one sequence, counted from 0 in file order.
			if (be32(body, 0) != next_sequence++) {
				decoded.error = type + " out of sequence";
				return decoded;
			}
			if (type == "fcTL") {
				if (!end_frame()) {
					return decoded;
				}
				in_frame = true;
				fw = be32(body, 4);
				fh = be32(body, 8);
				fx = be32(body, 12);
				fy = be32(body, 16);
				num = be16(body, 20);
				den = be16(body, 22);
				over = body[25] == 1;
				// Only frames that stay on the canvas (disposal 0) and lie within it are accepted,
				// which keeps the drawing in end_frame inside the canvas.
				if (body[24] != 0 || body[25] > 1 || fx + fw > static_cast<std::uint32_t>(decoded.width)
					|| fy + fh > static_cast<std::uint32_t>(decoded.height)) {
					decoded.error = "frame " + std::to_string(decoded.frames.size()) + " is not drawn over the last";
					return decoded;
				}
			} else {
				// The first four bytes are the sequence number; the rest continues the frame's
				// zlib stream, which may span several chunks and is inflated as a whole.
				data += body.substr(4);
			}
		} else if (type == "IDAT") {
			data += body;
		} else if (type == "IEND") {
			end_frame();
			return decoded;
		}
	}
	decoded.error = "no IEND";
	return decoded;
}

Y4m decode_y4m(const std::string& path)
{
	Y4m video;
	const std::string d = read_all(path);
	const std::size_t line = d.find('\n');
	if (line == std::string::npos) {
		return video;
	}
	video.header = d.substr(0, line);
	std::istringstream fields(video.header);
	for (std::string field; fields >> field;) {
		if (field[0] == 'W') {
			video.width = std::atoi(field.c_str() + 1);
		} else if (field[0] == 'H') {
			video.height = std::atoi(field.c_str() + 1);
		}
	}
	// Three full planes make a frame, with no chroma subsampling: at 640 x 400 each takes 6 + 3 *
	// 256,000 = 768,006 bytes with its marker.
	const auto plane = static_cast<std::size_t>(video.width * video.height);
	for (std::size_t at = line + 1; at < d.size();) {
		// The marker must be bare, without parameters, and the planes complete. One bad frame
		// discards those already read, so a damaged file cannot pass for a shorter one.
		if (d.compare(at, 6, "FRAME\n") != 0 || at + 6 + 3 * plane > d.size()) {
			video.frames.clear();
			video.header += " (damaged)";
			return video;
		}
		video.frames.emplace_back(d.begin() + static_cast<std::ptrdiff_t>(at + 6),
			d.begin() + static_cast<std::ptrdiff_t>(at + 6 + 3 * plane));
		at += 6 + 3 * plane;
	}
	return video;
}

} // namespace record_test
