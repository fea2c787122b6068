// Whole runs of the show through the headless runner, each in a process of its own.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "png_file.h"
#include "run_process.h"

namespace {

using testing_support::read_file;
using testing_support::read_rgb_png;
using testing_support::RgbImage;
using testing_support::run_palette_show;
using testing_support::scratch_directory;

const std::string OpeningText =
	"Hi there and welcome to this decidedly belated VGA programming tutorial\n"
	"This tutorial concerns it's self with the VGA palette.\n\n"
	"This program illustrates several palette manipulations.\n"
	"Have fun......";

const std::string ClosingText =
	"Now that certainly looks much nicer than anything we've done so far :)\n\n"
	"Keep an eye out for tutorial IV which will focus on drawing filled polygons\n\n"
	"Happy coding...... \n\n"
	"By the palette-show authors - reach them through the project's README ";

// The trace's events, one line each.
std::vector<std::string> trace_lines(const std::string& path)
{
	std::vector<std::string> lines;
	std::istringstream in(read_file(path));
	for (std::string line; std::getline(in, line);) {
		lines.push_back(line);
	}
	return lines;
}

bool is(const std::string& line, const char* event)
{
	return line.find(std::string("\"event\":\"") + event + "\"") != std::string::npos;
}

// How many DAC registers the program wrote between the n-th and the (n+1)-th key read.
std::vector<int> uploads_between_key_reads(const std::vector<std::string>& lines)
{
	std::vector<int> counts(1, 0);
	for (const auto& line : lines) {
		if (is(line, "key_read")) {
			counts.push_back(0);
		} else if (is(line, "dac_write")) {
			++counts.back();
		}
	}
	return counts;
}

TEST(HeadlessRun, TheWholeShowRunsBetweenItsTwoTextScreens)
{
	const std::string dir = scratch_directory();
	const auto run = run_palette_show({"--headless", "--keys", "Enter@1 Space@4 Space@7 x@12", "--trace",
		dir + "/trace.jsonl", "--screenshot", "0.5:" + dir + "/intro.png", "--screenshot",
		"3:" + dir + "/bands.png", "--screenshot", "11:" + dir + "/outro.png", "--dump-vram", dir + "/vram.bin"});
	EXPECT_EQ(run.status, 'x') << run.err;
	EXPECT_EQ(run.out, OpeningText + ClosingText);
	EXPECT_EQ(run.err, "");

	const auto lines = trace_lines(dir + "/trace.jsonl");
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ(lines.front().rfind("{\"t\":0.000000,\"tick\":0,\"event\":\"mode\",\"mode\":3}", 0), 0u) << lines.front();
	EXPECT_TRUE(lines.back().ends_with("\"event\":\"exit\",\"status\":120}")) << lines.back();
	// Four key reads: the opening screen, the end of the fade-in, the end of the reverse
	// cycling, the closing screen.
	const auto uploads = uploads_between_key_reads(lines);
	ASSERT_EQ(uploads.size(), 5u);
	// Black-out, then one upload a frame for the three seconds of fade-in, then the cross-fade.
	EXPECT_NEAR(uploads[1], 256 + 3 * 70 * 256 + 128 * 256, 2 * 256);
	// Reverse cycling for three seconds, then the cross-fade, forward cycling and fade-out.
	const int unpaced = (128 + 200 + 128) * 256;
	EXPECT_GT(uploads[2], unpaced + 700 * 256);
	EXPECT_EQ(uploads[2] % 256, 0);
	EXPECT_EQ(uploads[3], 0) << "the closing screen only waits";
	EXPECT_EQ(uploads[4], 0);

	const RgbImage intro = read_rgb_png(dir + "/intro.png");
	EXPECT_EQ(intro.width, 720);
	EXPECT_EQ(intro.height, 400);
	EXPECT_EQ(intro.r(0, 0), 0);
	// The cursor waits after "Have fun......": row 4, column 14, scan lines 13 and 14, grey.
	EXPECT_EQ(intro.r(14 * 9 + 4, 4 * 16 + 13), 170);
	EXPECT_EQ(intro.r(15 * 9 + 4, 4 * 16 + 13), 0);

	const RgbImage bands = read_rgb_png(dir + "/bands.png");
	EXPECT_EQ(bands.width, 320);
	// The fade-in uploads right after sync, and at this speed an upload outlasts the blanking:
	// near the top the entries written last show a frame late, so scanline pairs differ.
	EXPECT_EQ(bands.height, 400);
	std::set<int> greys;
	for (int x = 0; x < 320; ++x) {
		EXPECT_EQ(bands.r(x, 0), bands.b(x, 0)) << "the band palette is grey";
		greys.insert(bands.r(x, 0));
	}
	EXPECT_GT(greys.size(), 20u);

	// The closing screen waits on the credit line, after its trailing space.
	const RgbImage outro = read_rgb_png(dir + "/outro.png");
	EXPECT_EQ(outro.width, 720);
	const int credit_end = static_cast<int>(ClosingText.size() - ClosingText.rfind('\n') - 1);
	EXPECT_EQ(outro.r(credit_end * 9 + 4, 6 * 16 + 14), 170);

	const std::string vram = read_file(dir + "/vram.bin");
	ASSERT_EQ(vram.size(), 64000u);
	EXPECT_EQ(vram[100 * 320 + 160], 2) << "the centre ends in the last line's colour";
	EXPECT_EQ(static_cast<std::uint8_t>(vram[7 * 320]), 255);
	EXPECT_EQ(vram.find('\0'), std::string::npos) << "every pixel lies on a line";
}

TEST(HeadlessRun, AnExtendedKeyAtTheOpeningScreenSkipsTheFadeIn)
{
	const std::string dir = scratch_directory();
	const auto run = run_palette_show({"--headless", "--keys", "Up@1 Space@3 x@9", "--trace", dir + "/trace.jsonl"});
	EXPECT_EQ(run.status, 'x') << run.err;
	const auto uploads = uploads_between_key_reads(trace_lines(dir + "/trace.jsonl"));
	ASSERT_EQ(uploads.size(), 5u);
	EXPECT_EQ(uploads[0], 0);
	EXPECT_EQ(uploads[1], 256 + 128 * 256) << "black-out and the cross-fade, no fade-in";
}

TEST(HeadlessRun, AKeyDuringTheFirstCrossFadeEndsTheReverseCyclingBeforeItsFirstPass)
{
	const std::string dir = scratch_directory();
	// The cross-fade runs from about 3.0 s to 3.45 s.
	const auto run = run_palette_show({"--headless", "--keys", "Enter@1 a@3 b@3.2 x@9", "--trace", dir + "/trace.jsonl"});
	EXPECT_EQ(run.status, 'x') << run.err;
	const auto uploads = uploads_between_key_reads(trace_lines(dir + "/trace.jsonl"));
	ASSERT_EQ(uploads.size(), 5u);
	EXPECT_EQ(uploads[2], (128 + 200 + 128) * 256) << "no reverse cycling pass";
}

TEST(HeadlessRun, KeysTypedAheadSatisfyTheClosingScreenAtOnce)
{
	struct Case {
		const char* name;
		const char* keys;
		int status;
	};
	const Case cases[] = {
		// An extended key ends the reverse cycling; its scan code dismisses the closing screen.
		{"extended key", "Enter@1 a@2 Up@3", 0x48},
		// Keys pressed during the unpaced phases wait behind the one that ended the cycling.
		{"typed during the fades", "Enter@1 a@2 b@3 c@3.5", 'c'},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const auto run = run_palette_show({"--headless", "--keys", c.keys});
		EXPECT_EQ(run.status, c.status) << run.err;
		EXPECT_EQ(run.out, OpeningText + ClosingText);
	}
}

TEST(HeadlessRun, BreakKeysEndTheShowInWhateverModeIsCurrent)
{
	struct Case {
		const char* keys;
		int last_mode;
	};
	const Case cases[] = {
		{"Ctrl-C@1", 3},
		{"Enter@1 Ctrl-C@2", 0x13},
		{"Enter@1 a@2 Ctrl-Break@3", 0x13},
		// Nothing looks at the keyboard during the unpaced phases: the closing screen sees it.
		{"Enter@1 a@2 b@3 Ctrl-C@3.5", 3},
		{"Enter@1 a@2 b@3 Ctrl-C@8", 3},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.keys);
		const std::string dir = scratch_directory();
		const auto run = run_palette_show({"--headless", "--keys", c.keys, "--trace", dir + "/trace.jsonl"});
		EXPECT_EQ(run.status, 130);
		EXPECT_EQ(run.out.substr(run.out.size() - 4), "^C\r\n");
		int mode = -1;
		for (const auto& line : trace_lines(dir + "/trace.jsonl")) {
			if (is(line, "mode")) {
				std::sscanf(line.c_str() + line.find("\"mode\":") + 7, "%d", &mode);
			}
		}
		EXPECT_EQ(mode, c.last_mode);
	}
}

TEST(HeadlessRun, WaitingForAKeyThatWillNeverComeEndsTheRunWithStatus3)
{
	struct Case {
		const char* name;
		std::vector<std::string> arguments;
		const char* message;
	};
	const Case cases[] = {
		{"blocked at the opening screen", {"--headless"}, "waits for a key"},
		{"blocked at the closing screen", {"--headless", "--keys", "Enter@1 a@2 b@3"}, "waits for a key"},
		{"polling in the reverse cycling", {"--headless", "--keys", "Enter@1 a@2", "--max-seconds", "5"},
			"keeps testing for a key"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const auto run = run_palette_show(c.arguments);
		EXPECT_EQ(run.status, 3);
		EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
		EXPECT_EQ(run.out.rfind(OpeningText, 0), 0u);
	}
}

TEST(HeadlessRun, BadCommandLinesRunNothing)
{
	for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
			 {"--headless", "--keys", "Enter@1 Foo@2"}, {"--bogus"}, {"--headless", "--screenshot", "x"}}) {
		const auto run = run_palette_show(arguments);
		EXPECT_EQ(run.status, 2);
		EXPECT_EQ(run.out, "");
		EXPECT_EQ(run.err.rfind("palette-show: ", 0), 0u);
	}
	const auto bad = run_palette_show({"--headless", "--keys", "Enter@1 Foo@2"});
	EXPECT_EQ(bad.err, "palette-show: bad key script item 'Foo@2': unknown key 'Foo'\n");
}

TEST(HeadlessRun, AScreenshotThatCannotBeTakenIsReportedAndTheShowStillEnds)
{
	const auto run = run_palette_show({"--headless", "--keys", "Enter@1 a@2 b@3 x@9", "--screenshot",
		"99:" + scratch_directory() + "/late.png"});
	EXPECT_EQ(run.status, 1);
	EXPECT_NE(run.err.find("the run ended at"), std::string::npos) << run.err;
	EXPECT_EQ(run.out, OpeningText + ClosingText);
}

// FNV-1a of the decoded pixels: the picture and its colours, whatever the PNG encoder did.
std::uint64_t picture_hash(const RgbImage& image)
{
	std::uint64_t hash = 14695981039346656037ull;
	for (const std::uint8_t byte : image.rgb) {
		hash = (hash ^ byte) * 1099511628211ull;
	}
	return hash;
}

// The frames of one fixed run, against hashes of frames checked by eye when they were made.
// Any change to the timing, the arithmetic or the colours of the show changes one of them.
// Frame timing keeps the frames of the whole-frame DAC; beam timing tears the unpaced phases.
std::string fixed_run_hashes(const char* timing)
{
	const std::string dir = scratch_directory();
	const char* const times[] = {"0.5", "1.2", "2", "3", "5.25", "5.4", "7", "9.55", "9.9", "10.3", "10.8", "13"};
	std::vector<std::string> arguments = {"--headless", "--keys", "Enter@1 Space@5 Space@9 x@14", "--dac-timing", timing};
	for (const char* t : times) {
		arguments.push_back("--screenshot");
		arguments.push_back(std::string(t) + ":" + dir + "/" + t + ".png");
	}
	const auto run = run_palette_show(arguments);
	EXPECT_EQ(run.status, 'x') << run.err;
	std::ostringstream got;
	for (const char* t : times) {
		const RgbImage image = read_rgb_png(dir + "/" + t + ".png");
		char line[64];
		std::snprintf(line, sizeof line, "%s %dx%d %016llx\n", t, image.width, image.height,
			static_cast<unsigned long long>(picture_hash(image)));
		got << line;
	}
	return got.str();
}

TEST(HeadlessRun, FramesOfAFixedRunMatchTheGoldenPictures)
{
	EXPECT_EQ(fixed_run_hashes("frame"), read_file(GOLDEN_DIRECTORY "/show_frames.txt"));
	EXPECT_EQ(fixed_run_hashes("beam"), read_file(GOLDEN_DIRECTORY "/show_frames_beam.txt"));
}

TEST(HeadlessRun, WithNoDisplayTheWindowSaysWhyAndNamesHeadless)
{
	const auto run = run_palette_show({"--window"});
	EXPECT_EQ(run.status, 2);
	EXPECT_EQ(run.out, "");
	EXPECT_NE(run.err.find("cannot open a window"), std::string::npos) << run.err;
	EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
}

TEST(HeadlessRun, HelpAndVersionPrintAndSucceed)
{
	const auto help = run_palette_show({"--help"});
	EXPECT_EQ(help.status, 0);
	EXPECT_NE(help.out.find("--headless"), std::string::npos);
	const auto version = run_palette_show({"--version"});
	EXPECT_EQ(version.status, 0);
	EXPECT_EQ(version.out.rfind("palette-show ", 0), 0u);
}

} // namespace
