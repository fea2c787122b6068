// Any sequence of pictures through the APNG writer, true colour (the recorder's own deflate
// encoder) or indexed, and back through the tests' reader: after each frame the file shows
// exactly the pictures given, in order, each for as many VGA frames as it was given. The
// pictures' colours come from the input, the transparent colour's neighbours among them
// (0x010101 and the colours after it in a first picture move the transparent colour on; in a
// later one they are written as the nearest colour); pictures are given by their indices or,
// as a picture of more than 256 colours is, by their colours; the same picture may come
// again, and stay on screen for longer than one frame's delay can say.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frontends/outputs/file_output.h"
#include "frontends/record/apng_writer.h"
#include "guarded.h"
#include "record/decode.h"

namespace {

constexpr int MaxPictures = 24;

struct Given {
	std::vector<std::uint8_t> indices;
	std::array<machine::Rgb, 256> colours{};
	std::vector<std::uint32_t> pixels; // empty: given by its indices
	std::uint32_t frames = 1;
	bool same_indices = false;
};

std::uint32_t colour_of(const Given& g, std::size_t i)
{
	return g.pixels.empty() ? record::pack(g.colours[g.indices[i]]) : g.pixels[i] & 0xFFFFFFu;
}

// A folder of its own for the file each input writes, removed at the end of the run.
const std::string& file_path()
{
	static const std::string path = [] {
		std::string folder = (std::filesystem::temp_directory_path() / "apng-fuzz-XXXXXX").string();
		if (mkdtemp(folder.data()) == nullptr) {
			std::abort();
		}
		static const std::string remove = folder;
		std::atexit([] { std::filesystem::remove_all(remove); });
		return folder + "/clip.apng";
	}();
	return path;
}

std::string read_file(const std::string& path)
{
	std::string bytes;
	if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
		char buffer[65536];
		for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
			bytes.append(buffer, n);
		}
		std::fclose(f);
	}
	return bytes;
}

std::vector<Given> pictures(fuzz::Input& in, int width, int height)
{
	const auto size = static_cast<std::size_t>(width * height);
	Given now;
	now.indices.assign(size, 0);
	for (std::size_t i = 0; i < now.colours.size(); ++i) {
		const auto level = static_cast<std::uint8_t>(i / 4 * 4);
		now.colours[i] = {level, level, static_cast<std::uint8_t>(255 - level)};
	}
	std::vector<Given> out;
	while (in.left() > 0 && out.size() < MaxPictures) {
		const std::uint8_t command = in.byte();
		switch ((command & 0x7F) % 5) {
		case 0: { // one entry's colour: any, or one next to the first transparent colour
			const std::uint8_t entry = in.byte();
			if ((command & 0x80) != 0) {
				const std::uint8_t blue = static_cast<std::uint8_t>(in.byte() % 4);
				now.colours[entry] = {1, 1, blue};
			} else {
				const std::uint8_t red = in.byte();
				const std::uint8_t green = in.byte();
				const std::uint8_t blue = in.byte();
				now.colours[entry] = {red, green, blue};
			}
			break;
		}
		case 1: { // a rectangle of one index
			const int x = in.byte() % width;
			const int y = in.byte() % height;
			const int w = 1 + in.byte() % (width - x);
			const int h = 1 + in.byte() % (height - y);
			const std::uint8_t index = in.byte();
			for (int r = y; r < y + h; ++r) {
				std::fill_n(now.indices.begin() + r * width + x, w, index);
			}
			break;
		}
		case 2: { // a row as the one above shifted a few pixels
			const int y = in.byte() % height;
			const int shift = static_cast<std::int8_t>(in.byte()) % 4;
			if (y > 0) {
				for (int x = 0; x < width; ++x) {
					now.indices[static_cast<std::size_t>(y * width + x)] =
						now.indices[static_cast<std::size_t>((y - 1) * width + std::clamp(x + shift, 0, width - 1))];
				}
			}
			break;
		}
		case 3: { // the picture, on screen for 1 to 400 VGA frames
			Given g = now;
			g.frames = 1 + static_cast<std::uint16_t>(in.int16()) % 400;
			g.same_indices = !out.empty() && out.back().pixels.empty() && out.back().indices == g.indices;
			if ((command & 0x80) != 0) {
				// By its colours, with anything in the byte above them.
				g.pixels.resize(size);
				for (std::size_t i = 0; i < size; ++i) {
					g.pixels[i] = colour_of(g, i) | static_cast<std::uint32_t>(command) << 24;
				}
			}
			out.push_back(std::move(g));
			break;
		}
		default: // the last picture again, for longer
			if (!out.empty()) {
				Given g = out.back();
				g.frames = 1 + in.byte();
				g.same_indices = g.pixels.empty();
				out.push_back(std::move(g));
			}
			break;
		}
	}
	return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	fuzz::Input in(data, size);
	const int width = 1 + in.byte() % 48;
	const int height = 1 + in.byte() % 32;
	const bool indexed = (in.byte() & 1) != 0;
	const std::vector<Given> given = pictures(in, width, height);
	if (given.empty()) {
		return 0;
	}
	// As the recorder chooses: indexed when every picture is given by its indices and the clip
	// shows 256 colours or fewer.
	record::ShownColours shown;
	for (const Given& g : given) {
		record::Picture p;
		p.width = width;
		p.height = height;
		p.indices = g.pixels.empty() ? g.indices.data() : nullptr;
		p.colours = g.colours.data();
		p.same_indices = g.same_indices;
		shown.add(p);
	}
	std::vector<machine::Rgb> palette;
	if (indexed && !shown.over()) {
		palette = shown.colours();
	}

	const std::string& path = file_path();
	frontends::OutputFile file;
	fuzz::require(file.open(path).empty());
	record::ApngWriter writer(file, width, height, palette, {}, 0);
	std::uint64_t total_frames = 0;
	for (const Given& g : given) {
		record::Picture p;
		p.width = width;
		p.height = height;
		p.indices = g.pixels.empty() ? g.indices.data() : nullptr;
		p.colours = g.colours.data();
		p.pixels = g.pixels.empty() ? nullptr : g.pixels.data();
		p.frames = g.frames;
		p.same_indices = g.same_indices;
		writer.add(p);
		total_frames += g.frames;
	}
	writer.finish();
	fuzz::require(writer.error().empty());
	fuzz::require(file.commit().empty());
	const record_test::Decoded apng = record_test::decode_apng_bytes(read_file(path));
	fuzz::require(apng.error.empty());
	fuzz::require(apng.width == width && apng.height == height);
	fuzz::require(apng.colour_type == (palette.empty() ? 2 : 3));
	fuzz::require(apng.declared_frames == apng.frames.size());
	fuzz::require(palette.empty() == apng.transparent_colour.has_value());
	const std::uint32_t transparent = apng.transparent_colour.value_or(0xFF00'0000);

	// What a viewer shows: each picture in turn, the transparent colour as the nearest one;
	// a picture that shows the same as the one before it adds its time to that one's.
	std::vector<std::vector<std::uint32_t>> expected;
	std::vector<std::uint64_t> expected_frames;
	for (const Given& g : given) {
		std::vector<std::uint32_t> colours(static_cast<std::size_t>(width * height));
		for (std::size_t i = 0; i < colours.size(); ++i) {
			colours[i] = colour_of(g, i);
			if (colours[i] == transparent) {
				fuzz::require(!expected.empty()); // the first picture never shows it
				colours[i] ^= 1;
			}
		}
		if (!expected.empty() && expected.back() == colours) {
			expected_frames.back() += g.frames;
		} else {
			expected.push_back(std::move(colours));
			expected_frames.push_back(g.frames);
		}
	}
	// The file's frames, a frame that shows the same as the one before joined to it.
	std::size_t shown_at = 0;
	std::uint64_t delay = 0;
	std::uint64_t file_frames = 0;
	for (std::size_t f = 0; f < apng.frames.size(); ++f) {
		const record_test::Shown& frame = apng.frames[f];
		fuzz::require(frame.delay_den == record::FramesPer500Seconds && frame.delay_num % 500 == 0);
		if (f > 0 && frame.pixels == apng.frames[f - 1].pixels) {
			delay += frame.delay_num / 500;
		} else {
			if (f > 0) {
				fuzz::require(delay == expected_frames[shown_at++]);
			}
			fuzz::require(shown_at < expected.size() && frame.pixels == expected[shown_at]);
			delay = frame.delay_num / 500;
		}
		file_frames += frame.delay_num / 500;
	}
	fuzz::require(delay == expected_frames[shown_at] && shown_at + 1 == expected.size());
	fuzz::require(file_frames == total_frames);
	return 0;
}
