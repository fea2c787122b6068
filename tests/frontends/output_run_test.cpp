// Whole runs and the files they write: checked before anything runs, never half written, never
// a failure's status over a break's, a wait's or a signal's.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "run_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::run_palette_show;
using testing_support::scratch_directory;

const std::string Keys = "Enter@1 a@2 b@3 x@9";

std::vector<std::string> listing(const std::string& dir)
{
	std::vector<std::string> names;
	for (const auto& entry : fs::directory_iterator(dir)) {
		names.push_back(entry.path().filename().string());
	}
	std::sort(names.begin(), names.end());
	return names;
}

struct RefusedCase {
	const char* name;
	std::vector<std::string> arguments;
	std::string message;
};

// The folder holds a trace from before, "old", and a link to it; a refused run leaves both.
TEST(OutputRun, OutputsThatCannotBeMadeStopTheRunBeforeItStarts)
{
	const std::string dir = scratch_directory();
	std::ofstream(dir + "/trace") << "old";
	fs::create_symlink("trace", dir + "/link.png");
	fs::create_symlink("nowhere", dir + "/dangling.png");
	const std::string long_name = dir + "/" + std::string(252, 'n') + ".png";
	const RefusedCase cases[] = {
		{"a folder that does not exist",
			{"--headless", "--keys", Keys, "--trace", dir + "/trace", "--record", dir + "/no/show.gif"},
			"cannot write " + dir + "/no/show.gif: there is no folder " + dir + "/no"},
		{"a screenshot and a recording of one name",
			{"--headless", "--keys", Keys, "--screenshot", "4:" + dir + "/same.png", "--record", dir + "/same.png"},
			"--screenshot 4:" + dir + "/same.png and --record " + dir + "/same.png name one file"},
		{"the trace and a screenshot of one name",
			{"--headless", "--keys", Keys, "--trace", dir + "/s.png", "--screenshot", "4.5:" + dir + "/./s.png"},
			"--trace " + dir + "/s.png and --screenshot 4.5:" + dir + "/./s.png name one file"},
		{"the trace and a link to it",
			{"--headless", "--keys", Keys, "--trace", dir + "/trace", "--dump-vram", dir + "/link.png"},
			"--trace " + dir + "/trace and --dump-vram " + dir + "/link.png name one file"},
		{"two screenshots of one name",
			{"--headless", "--keys", Keys, "--screenshot", "2:" + dir + "/a.png", "--screenshot", "3:" + dir + "/a.png"},
			"--screenshot 2:" + dir + "/a.png and --screenshot 3:" + dir + "/a.png name one file"},
		{"a folder as the file", {"--headless", "--keys", Keys, "--trace", dir},
			"cannot write " + dir + ": it is a folder"},
		{"a link to nothing", {"--headless", "--keys", Keys, "--screenshot", "2:" + dir + "/dangling.png"},
			"cannot write " + dir + "/dangling.png: it is a symbolic link to nothing"},
		{"a name longer than a folder takes", {"--headless", "--keys", Keys, "--screenshot", "2:" + long_name},
			"cannot write " + long_name + ": File name too long"},
		{"saved keys into a folder that does not exist, in the window",
			{"--window", "--save-keys", dir + "/no/keys"},
			"cannot write " + dir + "/no/keys: there is no folder " + dir + "/no"},
		{"saved keys into a folder that does not exist, in the terminal",
			{"--terminal", "--save-keys", dir + "/no/keys"},
			"cannot write " + dir + "/no/keys: there is no folder " + dir + "/no"},
		{"the window's screenshot folder missing", {"--window", "--screenshot-dir", dir + "/no"},
			"cannot write into " + dir + "/no: No such file or directory"},
		{"the trace and the recording both on standard output",
			{"--headless", "--keys", Keys, "--trace", "-", "--record", "-"}, "--trace - and --record - name one file"},
	};
	for (const RefusedCase& c : cases) {
		SCOPED_TRACE(c.name);
		const auto run = run_palette_show(c.arguments);
		EXPECT_EQ(run.status, 2);
		EXPECT_EQ(run.out, "") << "nothing ran";
		EXPECT_EQ(run.err, "palette-show: " + c.message + (c.message.ends_with("name one file")
			? ": the one written first would be lost\n" : "\n"));
		EXPECT_EQ(listing(dir), (std::vector<std::string>{"dangling.png", "link.png", "trace"}));
		EXPECT_EQ(read_file(dir + "/trace"), "old");
	}
}

struct LaterCase {
	const char* name;
	std::vector<std::string> arguments;
	int status;
	std::string message;
};

// What can only fail once the run is under way: status 1 after the program's own end, and the
// status of a break or of a wait for keys that will never come otherwise.
// A character device takes every output given it, directly or through links of any name, and
// nothing is left beside the links; one regular file reached both ways is still refused.
TEST(OutputRun, OutputsToOneCharacterDeviceAreAllTaken)
{
	const std::string dir = scratch_directory();
	fs::create_symlink("/dev/null", dir + "/null.png");
	fs::create_symlink("/dev/null", dir + "/null.gif");
	std::ofstream(dir + "/file") << "old";
	fs::create_symlink("file", dir + "/file.png");
	struct Case {
		const char* name;
		std::vector<std::string> outputs;
		int status;
	};
	const Case cases[] = {
		{"the trace and the video memory", {"--trace", "/dev/null", "--dump-vram", "/dev/null"}, 120},
		{"a screenshot and a recording through links",
			{"--screenshot", "4:" + dir + "/null.png", "--record", dir + "/null.gif", "--trace", "/dev/null"}, 120},
		{"two screenshots through one link",
			{"--screenshot", "2:" + dir + "/null.png", "--screenshot", "4:" + dir + "/null.png"}, 120},
		{"a regular file and a link to it", {"--trace", dir + "/file", "--screenshot", "4:" + dir + "/file.png"}, 2},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<std::string> arguments{"--headless", "--keys", Keys};
		arguments.insert(arguments.end(), c.outputs.begin(), c.outputs.end());
		const auto run = run_palette_show(arguments);
		EXPECT_EQ(run.status, c.status) << run.err;
		EXPECT_EQ(run.err.find("name one file") != std::string::npos, c.status == 2) << run.err;
		EXPECT_EQ(listing(dir), (std::vector<std::string>{"file", "file.png", "null.gif", "null.png"}));
		EXPECT_EQ(read_file(dir + "/file"), "old");
	}
}

TEST(OutputRun, AFileFailingLateGivesStatus1OnlyWhenTheProgramEndedItself)
{
	const std::string dir = scratch_directory();
	const LaterCase cases[] = {
		{"the program's own end", {"--keys", Keys, "--screenshot", "99:" + dir + "/late.png"}, 1,
			"no frame for " + dir + "/late.png at 99.000000 s"},
		{"a break", {"--keys", "Ctrl-C@0.5", "--screenshot", "99:" + dir + "/late.png"}, 130,
			"no frame for " + dir + "/late.png"},
		{"a break before the recording starts",
			{"--keys", "Enter@1 Ctrl-C@1.5", "--record", dir + "/late.gif", "--record-from", "50"}, 130,
			"nothing recorded to " + dir + "/late.gif"},
		{"waiting for keys that never come", {"--keys", "", "--max-seconds", "1", "--screenshot", "99:" + dir + "/late.png"},
			3, "no frame for " + dir + "/late.png"},
	};
	for (const LaterCase& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<std::string> arguments = {"--headless"};
		arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
		const auto run = run_palette_show(arguments);
		EXPECT_EQ(run.status, c.status);
		EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
		EXPECT_TRUE(fs::is_empty(dir));
	}
}

// A signal in the middle of a long recording: the status a shell gives, no temporary left, and
// the files from before as they were.
TEST(OutputRun, ASignalEndsAHeadlessRunAndLeavesNothingHalfWritten)
{
	for (const auto& [signal, status] : {std::pair{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}}) {
		SCOPED_TRACE(status);
		const std::string dir = scratch_directory();
		std::ofstream(dir + "/trace") << "old";
		bool writing = false;
		// The fade-in goes on until a key comes: here, for a long while.
		const auto run = run_palette_show({"--headless", "--keys", "Enter@1", "--max-seconds", "100000", "--record",
											  dir + "/long.gif", "--trace", dir + "/trace"},
			[&](pid_t pid) {
				// Once both temporaries are there, and the run has gone on a while.
				for (int i = 0; i < 600 && !writing; ++i) {
					std::this_thread::sleep_for(std::chrono::milliseconds(10));
					writing = listing(dir).size() == 3;
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(200));
				::kill(pid, signal);
			});
		EXPECT_TRUE(writing);
		EXPECT_EQ(run.status, status);
		EXPECT_NE(run.err.find(std::string("ended by SIG")), std::string::npos) << run.err;
		EXPECT_EQ(listing(dir), std::vector<std::string>{"trace"});
		EXPECT_EQ(read_file(dir + "/trace"), "old");
	}
}

// A recording streamed into standard output, through a link as /dev/stdout is one: the
// console texts stay out of it, and the link stays.
TEST(OutputRun, ARecordingIntoStandardOutputGetsItToItself)
{
	const std::string dir = scratch_directory();
	fs::create_symlink("/proc/self/fd/1", dir + "/stdout.y4m");
	const auto run = run_palette_show(
		{"--headless", "--keys", Keys, "--record", dir + "/stdout.y4m", "--record-from", "1.2", "--record-to", "1.3"});
	EXPECT_EQ(run.status, 120) << run.err;
	ASSERT_GE(run.out.size(), 10u);
	EXPECT_EQ(run.out.substr(0, 10), "YUV4MPEG2 ");
	EXPECT_EQ(run.out.find("Hi there"), std::string::npos);
	// Eight frames of 640 x 400 (beam timing records every dot) in 4:4:4, each after its
	// "FRAME\n".
	EXPECT_EQ(run.out.size() - run.out.find('\n') - 1, 8u * (6 + 640 * 400 * 3));
	EXPECT_TRUE(fs::is_symlink(dir + "/stdout.y4m"));
}

// "-" is standard output, y4m whatever it leads to, and the console texts stay out of it; a
// trace of the same run named "-" too would be refused, so it goes to a file.
TEST(OutputRun, ARecordingNamedDashIsY4mOnStandardOutput)
{
	const std::string dir = scratch_directory();
	const auto run = run_palette_show({"--headless", "--keys", Keys, "--record", "-", "--record-from", "1.2",
		"--record-to", "1.3", "--trace", dir + "/trace"});
	EXPECT_EQ(run.status, 120) << run.err;
	ASSERT_GE(run.out.size(), 10u);
	EXPECT_EQ(run.out.substr(0, 10), "YUV4MPEG2 ");
	EXPECT_EQ(run.out.find("Hi there"), std::string::npos);
	EXPECT_EQ(run.out.size() - run.out.find('\n') - 1, 8u * (6 + 640 * 400 * 3));
	EXPECT_NE(run.err.find("recorded -: 8 frames"), std::string::npos) << run.err;
	EXPECT_FALSE(fs::exists("-"));
}

} // namespace
