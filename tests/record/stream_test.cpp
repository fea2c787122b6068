// Recordings written as the frames come: the file is the one the whole clip makes, whoever
// encodes it and whenever, and a long clip is never held whole.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "film.h"
#include "frontends/record/file_sink.h"
#include "frontends/record/gif_writer.h"
#include "frontends/record/recorder.h"
#include "fifo_reader.h"
#include "run_process.h"

namespace record_test {
namespace {

std::string read_file(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pictures of 1, 2 or 3 VGA frames, each with new colours: a GIF frame for nearly every slot.
struct Pictures {
	std::vector<std::uint8_t> indices = std::vector<std::uint8_t>(32 * 20);
	std::vector<std::array<machine::Rgb, 256>> colours;
	std::vector<std::uint32_t> frames;

	explicit Pictures(std::uint64_t total)
	{
		for (std::size_t i = 0; i < indices.size(); ++i) {
			indices[i] = static_cast<std::uint8_t>(i % 7);
		}
		for (std::uint64_t at = 0; at < total;) {
			const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(1 + colours.size() % 3, total - at));
			std::array<machine::Rgb, 256> c{};
			for (std::size_t i = 0; i < c.size(); ++i) {
				c[i] = {static_cast<std::uint8_t>(colours.size()), static_cast<std::uint8_t>(i), 0};
			}
			colours.push_back(c);
			frames.push_back(n);
			at += n;
		}
	}

	record::Picture picture(std::size_t n) const
	{
		return {32, 20, indices.data(), colours[n].data(), frames[n], n > 0};
	}
};

// The GIF writer takes each picture as soon as it says the clip's length cannot change how it
// is written; the file must be the one written knowing the length from the start, for clips
// that end anywhere within a slot and for every frame rate.
TEST(Gif, PicturesWrittenAsSoonAsSettledMakeTheWholeClipsFile)
{
	const std::string dir = testing_support::scratch_directory();
	for (const int slot_cs : {2, 4, 5, 10, 20, 25, 50, 100}) {
		for (std::uint64_t total = 1; total <= 200; total += total < 40 ? 1 : 7) {
			SCOPED_TRACE(std::to_string(slot_cs) + " cs slots, " + std::to_string(total) + " frames");
			const Pictures pictures(total);
			record::FileSink whole_sink;
			ASSERT_EQ(whole_sink.open(dir + "/whole.gif"), "");
			{
				record::GifWriter whole(whole_sink, 32, 20, slot_cs);
				whole.set_length(total);
				for (std::size_t n = 0; n < pictures.frames.size(); ++n) {
					whole.add(pictures.picture(n));
				}
				whole.finish();
			}
			ASSERT_EQ(whole_sink.commit(), "");

			record::FileSink stream_sink;
			ASSERT_EQ(stream_sink.open(dir + "/stream.gif"), "");
			{
				record::GifWriter stream(stream_sink, 32, 20, slot_cs);
				// The frames the clip has so far: pictures wait until they are settled.
				std::uint64_t known = 0;
				std::uint64_t taken_end = 0;
				std::size_t next = 0;
				for (std::size_t n = 0; n < pictures.frames.size(); ++n) {
					known += pictures.frames[n];
					while (next < n && stream.settled(taken_end + pictures.frames[next], known)) {
						taken_end += pictures.frames[next];
						stream.add(pictures.picture(next++));
					}
				}
				stream.set_length(total);
				while (next < pictures.frames.size()) {
					stream.add(pictures.picture(next++));
				}
				stream.finish();
			}
			ASSERT_EQ(stream_sink.commit(), "");
			ASSERT_EQ(read_file(dir + "/stream.gif"), read_file(dir + "/whole.gif"));
		}
	}
}

void shoot_mixed_film(record::Recorder& recorder)
{
	Film film;
	for (int i = 0; i < 30; ++i) {
		film.shoot(recorder, 1 + i % 3);
		film.rotate();
		if (i % 7 == 0) {
			film.paint(i, 2 * i, 40, 30, static_cast<std::uint8_t>(i));
		}
		if (i > 20) {
			film.darken();
		}
	}
	film.shoot(recorder, 300);
}

// The window's recorder encodes on a thread of its own, at whatever pace that thread gets.
TEST(Recorder, EncodingInTheBackgroundMakesTheSameFile)
{
	const std::string dir = testing_support::scratch_directory();
	for (const char* extension : {".gif", ".apng", ".y4m"}) {
		SCOPED_TRACE(extension);
		std::string files[2];
		for (int background = 0; background < 2; ++background) {
			record::Settings settings;
			settings.path = dir + "/clip-" + std::to_string(background) + extension;
			settings.gif_frame_cs = 4;
			record::Recorder recorder(
				settings, background != 0 ? record::Recorder::Encoding::Background : record::Recorder::Encoding::Inline);
			ASSERT_EQ(recorder.open(), "");
			shoot_mixed_film(recorder);
			ASSERT_EQ(recorder.finish(), "");
			files[background] = read_file(settings.path);
		}
		EXPECT_FALSE(files[0].empty());
		EXPECT_TRUE(files[0] == files[1]) << "the files differ";
	}
}

// A pipe cannot be written back to: GIF and y4m go to it as they are made, an APNG whole at the
// end with its frame count known; each the same bytes as the file.
TEST(Recorder, ARecordingToAPipeIsTheFileItWouldBe)
{
	const std::string dir = testing_support::scratch_directory();
	struct PipeCase {
		const char* extension;
		bool few_colours;
	};
	const PipeCase cases[] = {{".gif", false}, {".y4m", false}, {".apng", false}, {".apng", true}};
	for (const PipeCase& c : cases) {
		SCOPED_TRACE(std::string(c.extension) + (c.few_colours ? ", few colours" : ""));
		const auto shoot = [&](record::Recorder& recorder) {
			if (c.few_colours) {
				Film film;
				film.grey(30);
				film.shoot(recorder, 200);
				film.paint(5, 5, 50, 50, 9);
				film.shoot(recorder, 3);
			} else {
				shoot_mixed_film(recorder);
			}
		};
		record::Settings settings;
		settings.path = dir + "/file" + c.extension;
		record::Recorder to_file(settings);
		ASSERT_EQ(to_file.open(), "");
		shoot(to_file);
		ASSERT_EQ(to_file.finish(), "");

		const std::string fifo = dir + "/pipe" + c.extension;
		ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
		testing_support::FifoReader reader(fifo);
		settings.path = fifo;
		record::Recorder to_pipe(settings);
		const std::string opened = to_pipe.open();
		if (opened.empty()) {
			shoot(to_pipe);
			EXPECT_EQ(to_pipe.finish(), "");
		}
		const std::string& piped = reader.finish();
		EXPECT_FALSE(reader.timed_out()) << "the FIFO was not written and closed";
		ASSERT_EQ(opened, "");
		EXPECT_TRUE(piped == read_file(dir + "/file" + c.extension)) << "the bytes differ";
		std::filesystem::remove(fifo);
	}
}

// Palette animation: the pictures wait for the encoder only as long as the
// format needs (a few frames for GIF's last slot, none for the others); an APNG that may still
// be indexed keeps them in a temporary file.
TEST(Recorder, ALongClipIsWrittenAsItComes)
{
	const std::string dir = testing_support::scratch_directory();
	for (const char* name : {"long.gif", "long.apng", "long.y4m"}) {
		SCOPED_TRACE(name);
		record::Settings settings;
		settings.path = dir + "/" + name;
		record::Recorder recorder(settings);
		ASSERT_EQ(recorder.open(), "");
		std::vector<std::uint8_t> pixels(320 * 200);
		for (std::size_t i = 0; i < pixels.size(); ++i) {
			pixels[i] = static_cast<std::uint8_t>(i % 255);
		}
		machine::Frame frame;
		frame.mode = machine::VideoMode::Graphics;
		frame.pixels = pixels.data();
		for (int i = 0; i < 255; ++i) {
			frame.colours[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), 0, 0};
		}
		const std::uint64_t frames = std::string(name).ends_with(".y4m") ? 300 : 3'000;
		std::size_t most_waiting = 0;
		for (frame.number = 0; frame.number < frames; ++frame.number) {
			frame.time = machine::frame_start(frame.number);
			// Rotation: the same 255 colours, one entry on.
			std::rotate(frame.colours.begin(), frame.colours.begin() + 1, frame.colours.begin() + 255);
			recorder.frame(frame);
			most_waiting = std::max(most_waiting, recorder.clip().waiting());
		}
		EXPECT_LE(most_waiting, 4u);
		ASSERT_EQ(recorder.finish(), "");
	}
}

TEST(Recorder, AnApngWithNoRoomForItsTemporaryFileSaysSoAndLeavesNothing)
{
	const std::string dir = testing_support::scratch_directory();
	const char* old = std::getenv("TMPDIR");
	const std::string kept = old != nullptr ? old : "";
	::setenv("TMPDIR", (dir + "/missing").c_str(), 1);
	record::Settings settings;
	settings.path = dir + "/few.apng";
	record::Recorder recorder(settings);
	ASSERT_EQ(recorder.open(), "");
	Film film;
	film.grey(10);
	film.shoot(recorder, 5);
	const std::string error = recorder.finish();
	if (old != nullptr) {
		::setenv("TMPDIR", kept.c_str(), 1);
	} else {
		::unsetenv("TMPDIR");
	}
	EXPECT_EQ(error, "cannot write " + settings.path + ": cannot make a temporary file in " + dir
			+ "/missing: No such file or directory");
	EXPECT_TRUE(std::filesystem::is_empty(dir));
}

} // namespace
} // namespace record_test
