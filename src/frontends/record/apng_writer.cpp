#include "frontends/record/apng_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "frontends/record/deflate.h"

namespace record {

namespace {

// A frame's delay is 500 x frames / 35,043 s, both in 16 bits: at most 131 VGA frames.
constexpr std::uint64_t MaxFramesPerDelay = 0xFFFF / 500;

constexpr unsigned char Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG numbers are big-endian, whatever the host: 0x00000280 goes out as 00 00 02 80.
void put32(std::string& out, std::uint32_t v)
{
	out.push_back(static_cast<char>(v >> 24));
	out.push_back(static_cast<char>(v >> 16));
	out.push_back(static_cast<char>(v >> 8));
	out.push_back(static_cast<char>(v));
}

void put16(std::string& out, std::uint32_t v)
{
	out.push_back(static_cast<char>(v >> 8));
	out.push_back(static_cast<char>(v));
}

// Predicts a byte from its left (a), upper (b) and upper left (c) neighbours, taking the one
// nearest to a + b - c. With a = 10, b = 20, c = 12 the target is 18, the distances are 8, 2 and
// 6, and b wins. Ties must go to a, then b, then c, because a decoder repeats this choice to undo
// the filter.
std::uint8_t paeth(int a, int b, int c)
{
	const int p = a + b - c;
	const int pa = std::abs(p - a);
	const int pb = std::abs(p - b);
	const int pc = std::abs(p - c);
	return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One row of n bytes (bpp a pixel) through PNG filter type, against the row above (zeros for
// the first row).
void apply_filter(std::uint8_t type, const std::uint8_t* row, const std::uint8_t* above, std::size_t n,
	std::size_t bpp, std::uint8_t* t)
{
	// Differences wrap modulo 256, and the decoder's addition wraps back. They are taken from the
	// unfiltered row and the unfiltered row above, so row and t must not overlap. Any type other
	// than 0 to 3 is treated as Paeth, type 4.
	switch (type) {
	case 0:
		std::memcpy(t, row, n);
		break;
	case 1:
		for (std::size_t i = 0; i < n; ++i) {
			t[i] = static_cast<std::uint8_t>(row[i] - (i >= bpp ? row[i - bpp] : 0));
		}
		break;
	case 2:
		for (std::size_t i = 0; i < n; ++i) {
			t[i] = static_cast<std::uint8_t>(row[i] - above[i]);
		}
		break;
	case 3:
		for (std::size_t i = 0; i < n; ++i) {
			const int a = i >= bpp ? row[i - bpp] : 0;
			t[i] = static_cast<std::uint8_t>(row[i] - (a + above[i]) / 2);
		}
		break;
	default:
		for (std::size_t i = 0; i < bpp && i < n; ++i) {
			t[i] = static_cast<std::uint8_t>(row[i] - above[i]);
		}
		for (std::size_t i = bpp; i < n; ++i) {
			t[i] = static_cast<std::uint8_t>(row[i] - paeth(row[i - bpp], above[i], above[i - bpp]));
		}
		break;
	}
}

} // namespace

bool ShownColours::add(const Picture& picture)
{
	if (over_) {
		return false;
	}
	if (picture.indices == nullptr) {
		// A picture of more than 256 colours on its own.
		over_ = true;
		return false;
	}
	// With the same indices as the picture before, the used entries are the same too, so the scan
	// of the pixels is skipped and only their new colours are looked up. This relies on used_
	// surviving between calls.
	if (!picture.same_indices) {
		used_.fill(false);
		const auto count = static_cast<std::size_t>(picture.width * picture.height);
		for (std::size_t i = 0; i < count; ++i) {
			used_[picture.indices[i]] = true;
		}
	}
	for (std::size_t i = 0; i < used_.size(); ++i) {
		// Only a colour not seen before is appended. The 257th sets over_, and from then on each
		// call returns false at once.
		if (used_[i] && seen_.emplace(pack(picture.colours[i]), colours_.size()).second) {
			colours_.push_back(picture.colours[i]);
			if (colours_.size() > 256) {
				over_ = true;
				return false;
			}
		}
	}
	return true;
}

ApngWriter::ApngWriter(FileSink& sink, int width, int height, std::vector<machine::Rgb> palette, PixelShape shape,
	int compression_level, std::uint32_t frame_count)
	: sink_(sink), width_(width), palette_(std::move(palette)), bytes_per_pixel_(palette_.empty() ? 3 : 1),
	  level_(compression_level), screen_(width, height), frame_count_(frame_count)
{
	sink_.write(Signature, sizeof Signature);
	std::string header;
	put32(header, static_cast<std::uint32_t>(width));
	put32(header, static_cast<std::uint32_t>(height));
	header.push_back(8);                                  // bits a sample
	header.push_back(static_cast<char>(palette_.empty() ? 2 : 3)); // true colour or indexed
	header.append(3, '\0');                               // deflate, adaptive filters, not interlaced
	chunk("IHDR", header);
	// The position is taken just before the chunk is written, so that finish can overwrite it in
	// place. When the frame count is not known yet, the chunk holds 1 for now.
	control_at_ = sink_.size();
	chunk("acTL", animation_control());
	if (shape.x != shape.y) {
		std::string physical;
		put32(physical, shape.x);
		put32(physical, shape.y);
		physical.push_back(0); // the unit is unknown: only the shape counts
		chunk("pHYs", physical);
	}
	for (std::size_t i = 0; i < palette_.size(); ++i) {
		index_of_.emplace(pack(palette_[i]), static_cast<std::uint8_t>(i));
	}
	// The palette has to stand before the first image data, so it is complete here and cannot grow
	// later.
	if (!palette_.empty()) {
		std::string entries;
		for (const machine::Rgb& c : palette_) {
			entries.push_back(static_cast<char>(c.red));
			entries.push_back(static_cast<char>(c.green));
			entries.push_back(static_cast<char>(c.blue));
		}
		chunk("PLTE", entries);
	}
}

// The length counts the data alone, while the CRC covers the type and the data but not the length.
void ApngWriter::chunk(const char type[4], const std::string& data)
{
	std::string head;
	put32(head, static_cast<std::uint32_t>(data.size()));
	head.append(type, 4);
	uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
	crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
	std::string tail;
	put32(tail, static_cast<std::uint32_t>(crc));
	sink_.write(head);
	sink_.write(data);
	sink_.write(tail);
}

std::string ApngWriter::animation_control() const
{
	std::string data;
	put32(data, std::max<std::uint32_t>(frame_count_ != 0 ? frame_count_ : frames_written_, 1));
	put32(data, 0); // play for ever
	return data;
}

void ApngWriter::add(const Picture& picture)
{
	const bool true_colour = palette_.empty();
	const Rect rect = screen_.show(picture, true_colour ? &changed_ : nullptr);
	if (rect.w == 0) {
		pending_.vga_frames += picture.frames;
		return;
	}
	flush();
	pending_.held = true;
	pending_.rect = rect;
	pending_.vga_frames = picture.frames;
	pending_.pixels.resize(static_cast<std::size_t>(rect.w * rect.h * bytes_per_pixel_));
	if (true_colour) {
		if (first_) {
			// The transparent colour: one the first picture does not show, of levels the
			// VGA never shows (its six-bit levels in eight bits are 0, 4, 8, ...).
			const std::uint32_t* shown = screen_.pixels();
			const std::uint32_t* end = shown + static_cast<std::ptrdiff_t>(width_) * screen_.height();
			while (std::find(shown, end, transparent_) != end) {
				++transparent_;
			}
			first_ = false;
			true_colour_pixels(rect, false);
		} else {
			true_colour_pixels(rect, true);
		}
		return;
	}
	std::uint8_t* out = pending_.pixels.data();
	std::array<std::uint8_t, 256> to_palette{};
	for (std::size_t i = 0; i < 256; ++i) {
		const auto found = index_of_.find(pack(picture.colours[i]));
		to_palette[i] = found == index_of_.end() ? 0 : found->second;
	}
	for (int y = 0; y < rect.h; ++y) {
		const std::uint8_t* in = picture.indices + static_cast<std::ptrdiff_t>(rect.y + y) * width_ + rect.x;
		for (int x = 0; x < rect.w; ++x) {
			*out++ = to_palette[in[x]];
		}
	}
}

void ApngWriter::true_colour_pixels(const Rect& rect, bool over)
{
	std::uint8_t* out = pending_.pixels.data();
	bool inexact = false;
	for (int y = 0; y < rect.h; ++y) {
		const auto row = static_cast<std::ptrdiff_t>(rect.y + y) * width_ + rect.x;
		const std::uint32_t* in = screen_.pixels() + row;
		const std::uint8_t* changed = changed_.data() + row;
		for (int x = 0; x < rect.w; ++x) {
			std::uint32_t c = in[x];
			if (over && changed[x] == 0) {
				c = transparent_;
			} else if (c == transparent_) {
				// Never a VGA colour: a picture given from elsewhere gets the nearest.
				c ^= 1;
				inexact = true;
			}
			*out++ = static_cast<std::uint8_t>(c >> 16);
			*out++ = static_cast<std::uint8_t>(c >> 8);
			*out++ = static_cast<std::uint8_t>(c);
		}
	}
	pending_.over = over;
	inexact_frames_ += inexact ? 1 : 0;
}

std::string ApngWriter::compress(const Rect& rect, const std::vector<std::uint8_t>& pixels)
{
	const auto row_bytes = static_cast<std::size_t>(rect.w * bytes_per_pixel_);
	filtered_.resize((row_bytes + 1) * static_cast<std::size_t>(rect.h));
	zeros_.resize(row_bytes);
	for (int y = 0; y < rect.h; ++y) {
		const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * row_bytes;
		const std::uint8_t* above = y > 0 ? row - row_bytes : zeros_.data();
		std::uint8_t* out = filtered_.data() + static_cast<std::size_t>(y) * (row_bytes + 1);
		// Rows go unfiltered: indices are no measure of each other, and true colour pictures
		// here are areas and lines of few colours, each VGA pixel repeated over its dots,
		// repeats that deflate finds itself and that a filter's differences break up. A true
		// colour row that repeats the one above (the second scanline of a line) becomes zeros
		// under Up; an indexed one is cheaper as one match of the row above.
		const bool repeat = bytes_per_pixel_ == 3 && y > 0 && std::memcmp(row, above, row_bytes) == 0;
		const std::uint8_t filter = repeat ? 2 : 0;
		apply_filter(filter, row, above, row_bytes, static_cast<std::size_t>(bytes_per_pixel_), out + 1);
		out[0] = filter;
	}
	// By default true colour goes through the encoder made for pictures of runs and shifted
	// rows (deflate.h): on the whole show 1.7% smaller than zlib's level 9 following 512
	// places a match, in a quarter of its time. Indexed pictures stay with zlib's level 6:
	// level 9 gains them less than 1% for half as much time again.
	if (level_ == 0 && bytes_per_pixel_ == 3) {
		return deflate_pixels(filtered_, 3);
	}
	const int level = level_ != 0 ? level_ : 6;
	z_stream stream{};
	if (deflateInit(&stream, level) != Z_OK) {
		fail("APNG compression failed");
	}
	std::string out(deflateBound(&stream, static_cast<uLong>(filtered_.size())), '\0');
	stream.next_in = filtered_.data();
	stream.avail_in = static_cast<uInt>(filtered_.size());
	stream.next_out = reinterpret_cast<Bytef*>(out.data());
	stream.avail_out = static_cast<uInt>(out.size());
	const int status = deflate(&stream, Z_FINISH);
	out.resize(stream.total_out);
	deflateEnd(&stream);
	if (status != Z_STREAM_END) {
		fail("APNG compression failed");
	}
	return out;
}

void ApngWriter::write_frame(const Rect& rect, const std::vector<std::uint8_t>& pixels, std::uint32_t vga_frames,
	bool over)
{
	if (counting_) {
		++frames_written_;
		return;
	}
	if (frames_written_ == 0 && palette_.empty()) {
		std::string transparent;
		put16(transparent, transparent_ >> 16);
		put16(transparent, (transparent_ >> 8) & 0xFF);
		put16(transparent, transparent_ & 0xFF);
		chunk("tRNS", transparent);
	}
	std::string control;
	put32(control, sequence_++);
	put32(control, static_cast<std::uint32_t>(rect.w));
	put32(control, static_cast<std::uint32_t>(rect.h));
	put32(control, static_cast<std::uint32_t>(rect.x));
	put32(control, static_cast<std::uint32_t>(rect.y));
	put16(control, 500 * vga_frames);
	put16(control, static_cast<std::uint32_t>(FramesPer500Seconds));
	control.push_back(0); // leave the frame as it is for the next one to draw on
	control.push_back(over ? 1 : 0); // drawn over what was there, or replacing it
	chunk("fcTL", control);
	const std::string data = compress(rect, pixels);
	if (frames_written_ == 0) {
		chunk("IDAT", data);
	} else {
		std::string frame_data;
		put32(frame_data, sequence_++);
		frame_data += data;
		chunk("fdAT", frame_data);
	}
	++frames_written_;
}

void ApngWriter::flush()
{
	if (!pending_.held) {
		return;
	}
	pending_.held = false;
	std::uint64_t frames = pending_.vga_frames;
	write_frame(pending_.rect, pending_.pixels, static_cast<std::uint32_t>(std::min(frames, MaxFramesPerDelay)),
		pending_.over);
	// Longer than one delay can say: the rectangle's first pixel again, as often as it takes
	// (transparent again, or its colour again).
	const Rect one{pending_.rect.x, pending_.rect.y, 1, 1};
	const std::vector<std::uint8_t> pixel(pending_.pixels.begin(), pending_.pixels.begin() + bytes_per_pixel_);
	while (frames > MaxFramesPerDelay) {
		frames -= MaxFramesPerDelay;
		write_frame(one, pixel, static_cast<std::uint32_t>(std::min(frames, MaxFramesPerDelay)), pending_.over);
	}
}

void ApngWriter::finish()
{
	flush();
	// The flush above comes first so that the last held frame is counted too.
	if (counting_) {
		return;
	}
	chunk("IEND", {});
	if (frame_count_ != 0) {
		assert(frame_count_ == frames_written_);
		return;
	}
	// The frame count is known only now.
	std::string control;
	// Rebuilds the whole chunk, since a new count needs a new CRC. It has the same 20 bytes as the
	// first one and so overwrites exactly that.
	put32(control, static_cast<std::uint32_t>(animation_control().size()));
	control += "acTL";
	const std::string data = animation_control();
	control += data;
	uLong crc = crc32(0, reinterpret_cast<const Bytef*>("acTL"), 4);
	crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
	put32(control, static_cast<std::uint32_t>(crc));
	sink_.overwrite(control_at_, control);
}

} // namespace record
