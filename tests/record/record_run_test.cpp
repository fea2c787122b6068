// Recording whole runs of the show with the palette-show executable, each in a process of its
// own: what the files show against the screenshots of the same run, and the failures.

#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "decode.h"
#include "frontends/text/seconds.h"
#include "machine/clock.h"
#include "run_process.h"

namespace record_test {
namespace {

using machine::FirstFrameAt;
using machine::TicksPerFrame;
using machine::TicksPerSecond;
using testing_support::run_palette_show;
using testing_support::scratch_directory;

const std::string Keys = "Enter@1 Space@3 Space@5 x@8";

std::vector<std::uint32_t> read_png(const std::string& path, int* width = nullptr, int* height = nullptr)
{
	png_image png{};
	png.version = PNG_IMAGE_VERSION;
	if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
		ADD_FAILURE() << "cannot read " << path;
		return {};
	}
	png.format = PNG_FORMAT_RGB;
	if (width != nullptr) {
		*width = static_cast<int>(png.width);
		*height = static_cast<int>(png.height);
	}
	std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
	png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr);
	std::vector<std::uint32_t> pixels(rgb.size() / 3);
	for (std::size_t i = 0; i < pixels.size(); ++i) {
		pixels[i] = static_cast<std::uint32_t>(rgb[3 * i]) << 16 | static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8
			| rgb[3 * i + 2];
	}
	return pixels;
}

// A screenshot as a picture of width x height: each pixel the screenshot's pixel it lies in.
// A screenshot is made at the size that shows every dot, so this is exact for sizes that are
// whole multiples of it.
std::vector<std::uint32_t> read_png_at(const std::string& path, int width, int height)
{
	int w = 0;
	int h = 0;
	const std::vector<std::uint32_t> shot = read_png(path, &w, &h);
	std::vector<std::uint32_t> out(static_cast<std::size_t>(width * height));
	for (int y = 0; y < height && !shot.empty(); ++y) {
		for (int x = 0; x < width; ++x) {
			out[static_cast<std::size_t>(y * width + x)] = shot[static_cast<std::size_t>(y * h / height * w + x * w / width)];
		}
	}
	return out;
}

// The VGA frame on screen at t.
std::uint64_t frame_at(machine::Ticks t)
{
	return (t - FirstFrameAt) / TicksPerFrame;
}

TEST(RecordRun, TheFilesShowWhatTheScreenshotsOfTheSameRunShow)
{
	const std::string dir = scratch_directory();
	const machine::Ticks from = TicksPerSecond * 3 / 2;
	const machine::Ticks clip_start = machine::frame_start(frame_at(from));
	// Inside the fade-in, where every frame differs, and in the reverse cycling.
	const std::vector<machine::Ticks> apng_times = {TicksPerSecond * 17 / 10, TicksPerSecond * 33 / 10};
	// GIF slots are 2/100 s from the clip's start; each shows the frame at its middle.
	std::vector<machine::Ticks> gif_times;
	for (const int slot : {3, 40, 90}) {
		gif_times.push_back(clip_start + static_cast<machine::Ticks>(2 * slot + 1) * TicksPerSecond / 100);
	}
	// Frame timing records 320 x 200 pictures of one set of colours each; beam timing every dot
	// at 640 x 400, frames torn at the top by the fade-in's uploads and throughout by the
	// cross-fade's.
	for (const char* timing : {"frame", "beam"}) {
		for (const bool gif : {false, true}) {
			SCOPED_TRACE(std::string(timing) + (gif ? " GIF" : " APNG"));
			const std::string file = dir + "/" + timing + (gif ? "-clip.gif" : "-clip.apng");
			std::vector<std::string> arguments = {"--headless", "--keys", Keys, "--record", file, "--record-from",
				"1.5", "--record-to", "3.5", "--dac-timing", timing};
			const auto& times = gif ? gif_times : apng_times;
			for (std::size_t i = 0; i < times.size(); ++i) {
				arguments.push_back("--screenshot");
				arguments.push_back(frontends::format_seconds_exactly(times[i]) + ":" + dir + "/shot" + std::to_string(i) + ".png");
			}
			const auto run = run_palette_show(arguments);
			ASSERT_EQ(run.status, 120) << run.err;
			const Decoded decoded = gif ? decode_gif(file) : decode_apng(file);
			ASSERT_EQ(decoded.error, "");
			const bool beam = std::string(timing) == "beam";
			ASSERT_EQ(decoded.width, beam ? 640 : 320);
			ASSERT_EQ(decoded.height, beam ? 400 : 200);
			for (std::size_t i = 0; i < times.size(); ++i) {
				SCOPED_TRACE("at " + frontends::format_seconds(times[i]) + " s");
				// The recording's frame on screen at that time, by adding up the delays.
				const double since = machine::to_seconds(times[i] - clip_start);
				double start = 0;
				std::size_t shown = 0;
				for (; shown + 1 < decoded.frames.size(); ++shown) {
					const Shown& f = decoded.frames[shown];
					const double end = start + static_cast<double>(f.delay_num) / f.delay_den;
					if (end > since) {
						break;
					}
					start = end;
				}
				const auto shot = read_png_at(dir + "/shot" + std::to_string(i) + ".png", decoded.width, decoded.height);
				if (gif && std::set<std::uint32_t>(shot.begin(), shot.end()).size() > 256) {
					// A GIF image holds 256 colours: the run says how many frames are not exact.
					EXPECT_NE(run.err.find("GIF frames showed more than 256 colours"), std::string::npos) << run.err;
					continue;
				}
				EXPECT_TRUE(decoded.frames[shown].pixels == shot);
			}
		}
	}
}

TEST(RecordRun, ScaledRecordingsAreFourByThree)
{
	const std::string dir = scratch_directory();
	const auto run = run_palette_show({"--headless", "--keys", Keys, "--record", dir + "/a.gif", "--record-from", "1.2",
		"--record-to", "1.3", "--record-scale", "1"});
	ASSERT_EQ(run.status, 120) << run.err;
	const Decoded gif = decode_gif(dir + "/a.gif");
	EXPECT_EQ(gif.error, "");
	EXPECT_EQ(gif.width, 320);
	EXPECT_EQ(gif.height, 240);
}

struct FailureCase {
	const char* name;
	std::vector<std::string> arguments;
	int status;
	std::string message;
};

TEST(RecordRun, AFileThatCannotBeWrittenIsOneMessageAndNoFile)
{
	const std::string dir = scratch_directory();
	const FailureCase cases[] = {
		{"an unwritable place: nothing runs", {"--record", "/nonexistent/dir/a.gif"}, 2,
			"cannot write /nonexistent/dir/a.gif: there is no folder /nonexistent/dir"},
		{"nothing on screen in the time asked for", {"--record", dir + "/late.gif", "--record-from", "100"}, 1,
			"nothing recorded to " + std::string(dir) + "/late.gif: the run ended at "},
		{"a name of no known format", {"--record", dir + "/a.mp4"}, 2, "must end in .gif, .apng, .png or .y4m"},
		{"the end before the start", {"--record", dir + "/a.gif", "--record-from", "3", "--record-to", "2"}, 2,
			"--record-to must come after --record-from"},
		{"a GIF rate of no whole hundredths", {"--record", dir + "/a.gif", "--gif-fps", "30"}, 2, "--gif-fps takes"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<std::string> arguments = {"--headless", "--keys", Keys};
		arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
		const auto run = run_palette_show(arguments);
		EXPECT_EQ(run.status, c.status);
		EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
		EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
		if (std::string(c.name).starts_with("an unwritable")) {
			EXPECT_EQ(run.out, "") << "the show did not run";
		}
	}
	EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// A full disk, as a file size limit makes one: writes fail part way.
TEST(RecordRun, AFullDiskLeavesNoFileAndSaysWhy)
{
	const std::string dir = scratch_directory();
	// The messages go to a folder of their own: the recording's must be left empty.
	const std::string err_path = scratch_directory() + "/err";
	const std::string command = "cd " + dir + " && trap '' XFSZ && ulimit -f 64 && exec '" PALETTE_SHOW_EXECUTABLE
		"' --headless --keys '" + Keys + "' --record show.y4m >/dev/null 2>" + err_path;
	const int wait_status = std::system(("sh -c \"" + command + "\"").c_str());
	const std::string err = testing_support::read_file(err_path);
	ASSERT_TRUE(WIFEXITED(wait_status));
	EXPECT_EQ(WEXITSTATUS(wait_status), 1) << err;
	EXPECT_NE(err.find("cannot write show.y4m: File too large"), std::string::npos) << err;
	EXPECT_TRUE(std::filesystem::is_empty(dir)) << "neither the file nor its temporary";
}

} // namespace
} // namespace record_test
