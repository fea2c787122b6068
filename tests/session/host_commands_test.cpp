// The host's commands through a live run: the pause and fast forward and what a front end
// shows of them; a screenshot of the frame on screen with its time; recordings started and
// stopped by the key under numbered names that never take a name already there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <variant>

#include "frontends/picture/frame_copy.h"
#include "frontends/live/host_controls.h"
#include "frontends/live/live_run.h"
#include "frontends/picture/png_image.h"
#include "frontends/session/recordings.h"
#include "frontends/session/session.h"
#include "show/main.h"

namespace {

using frontends::HostCommand;
using frontends::HostState;

std::string contents(const std::filesystem::path& path)
{
	std::ifstream in(path, std::ios::binary);
	return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HostControls, PauseAndFastForwardAndHowTheyShow)
{
	frontends::HostControls controls;
	EXPECT_TRUE(controls.apply(HostCommand::Pause));
	EXPECT_TRUE(controls.paused());
	// A screenshot or a recording leaves the pause as it is.
	EXPECT_FALSE(controls.apply(HostCommand::Screenshot));
	EXPECT_FALSE(controls.apply(HostCommand::Record));
	EXPECT_TRUE(controls.paused());
	EXPECT_TRUE(controls.apply(HostCommand::FastForward));
	EXPECT_EQ(controls.speed(), frontends::FastForwardTimes);
	controls.apply(HostCommand::Pause);
	EXPECT_FALSE(controls.paused());
	controls.apply(HostCommand::Pause);
	controls.apply(HostCommand::Resume);
	EXPECT_FALSE(controls.paused());
	controls.apply(HostCommand::Resume);
	EXPECT_FALSE(controls.paused());
	controls.apply(HostCommand::FastForward);
	EXPECT_EQ(controls.speed(), 1);

	const std::pair<HostState, std::string> words[] = {
		{{}, ""},
		{{true, 1, false, false, false, {}}, " (paused)"},
		{{true, 4, true, false, false, {}}, " (paused) (fast forward) (recording)"},
		{{false, 4, false, true, false, {}}, " (fast forward) (recording failed)"},
		{{false, 1, true, true, true, {}}, " (recording)"},
	};
	for (const auto& [state, text] : words) {
		EXPECT_EQ(frontends::state_words(state), text);
	}
}

TEST(Recordings, NumberedNamesGoBeforeTheExtension)
{
	const std::tuple<const char*, int, const char*> cases[] = {
		{"show.apng", 1, "show.apng"},
		{"show.apng", 2, "show-2.apng"},
		{"out/show.y4m", 12, "out/show-12.y4m"},
		{"my.films/show", 3, "my.films/show-3"},
		{"/dev/stdout", 2, "/dev/stdout-2"},
	};
	for (const auto& [path, n, name] : cases) {
		EXPECT_EQ(frontends::numbered(path, n), name);
	}
}

// A clock that never sleeps: the run is not paced.
class NoTime : public frontends::TimeSource {
public:
	Nanoseconds now() override { return 0; }
	void sleep_until(Nanoseconds) override {}
};

// A person at a live front end: at frame n, act, after the run has shown the frame.
class Person : public machine::FrontEnd {
public:
	using Act = std::function<void(machine::Machine&, const machine::Frame&)>;

	explicit Person(frontends::LiveRun& live) : live_(live) {}

	void at(std::uint64_t frame, Act act) { acts_[frame] = std::move(act); }

	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		live_.show(machine, frame);
		if (const auto act = acts_.find(frame.number); act != acts_.end()) {
			act->second(machine, frame);
		}
	}
	bool key_can_come(machine::Machine&, bool blocking) override { return !blocking; }

private:
	frontends::LiveRun& live_;
	std::map<std::uint64_t, Act> acts_;
};

TEST(HostCommands, AScreenshotOfTheFrameOnScreenAndNumberedRecordings)
{
	const std::filesystem::path folder = std::filesystem::temp_directory_path()
		/ ("palette-show-host-" + std::to_string(::getpid()));
	std::filesystem::remove_all(folder);
	std::filesystem::create_directories(folder);
	// A name someone else holds is passed over, and left as it is.
	std::ofstream(folder / "palette-show-0002.gif") << "not ours";

	frontends::RunSettings settings;
	settings.keys = std::get<std::vector<frontends::ScriptedKey>>(frontends::parse_key_script("Enter@1 Space@3 Space@5 x@8"));
	settings.screenshot_directory = folder.string();
	std::FILE* null = std::fopen("/dev/null", "w");
	frontends::Session session(settings, null, frontends::Session::Kind::Live);
	NoTime time;
	frontends::LiveRun live(session, show::main, time);
	Person person(live);

	std::string shown_png;
	person.at(140, [&](machine::Machine& m, const machine::Frame& f) {
		live.command(m, HostCommand::Pause);
		live.command(m, HostCommand::Screenshot);
		shown_png = frontends::encode_frame_png(f);
		EXPECT_TRUE(live.host_state().paused);
		live.command(m, HostCommand::Resume);
		EXPECT_FALSE(live.leave());
	});
	person.at(150, [&](machine::Machine& m, const machine::Frame&) {
		live.command(m, HostCommand::Record);
		EXPECT_TRUE(live.host_state().recording);
	});
	person.at(200, [&](machine::Machine& m, const machine::Frame&) {
		live.command(m, HostCommand::Record);
		EXPECT_FALSE(live.host_state().recording);
	});
	person.at(300, [&](machine::Machine& m, const machine::Frame&) { live.command(m, HostCommand::Record); });
	// The run ends with the second recording going on: it is written at the end.
	const std::optional<machine::RunResult> result = live.run(person);
	ASSERT_TRUE(result);
	session.report_end(*result);
	EXPECT_EQ(session.finish(live.machine(), *result), 'x');
	std::fclose(null);

	// The screenshot is the frame on screen, as --screenshot at its time writes it.
	ASSERT_FALSE(shown_png.empty());
	EXPECT_EQ(contents(folder / "palette-show-0001.png"), shown_png);
	EXPECT_TRUE(std::filesystem::exists(folder / "palette-show-0001-4x3.png"));
	EXPECT_GT(std::filesystem::file_size(folder / "palette-show-0001.gif"), 0u);
	EXPECT_EQ(contents(folder / "palette-show-0002.gif"), "not ours");
	EXPECT_GT(std::filesystem::file_size(folder / "palette-show-0003.gif"), 0u);
	EXPECT_FALSE(session.failed());
	std::filesystem::remove_all(folder);
}

// The first count frames of the show, kept: the opening screen while it waits for a key.
class Keeper : public machine::FrontEnd {
public:
	explicit Keeper(std::size_t count) : count_(count) {}
	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		frames.emplace_back(frame);
		if (frames.size() == count_) {
			machine.stop(0, "");
		}
	}
	bool key_can_come(machine::Machine&, bool) override { return true; }

	std::vector<frontends::FrameCopy> frames;

private:
	std::size_t count_;
};

TEST(Recordings, ALiveRecordingEndsWhereTheRunGoesToAnotherFrame)
{
	Keeper keeper(60);
	machine::Machine machine{machine::Config{}};
	machine.set_front_end(&keeper);
	machine.run(show::main);
	ASSERT_EQ(keeper.frames.size(), 60u);
	const std::filesystem::path folder = std::filesystem::temp_directory_path()
		/ ("palette-show-back-" + std::to_string(::getpid()));
	std::filesystem::remove_all(folder);
	std::filesystem::create_directories(folder);

	std::vector<std::string> said;
	frontends::Recordings recordings(record::Settings{}, folder.string(), frontends::Recordings::Mode::Live, stderr,
		[&](const std::string& message, bool failed) {
			EXPECT_FALSE(failed) << message;
			said.push_back(message);
		});
	recordings.toggle();
	for (std::size_t i = 0; i < 40; ++i) {
		recordings.frame(keeper.frames[i].frame());
	}
	// Back to frame 20: the recording holds the 40 frames before, and a new one goes on from there.
	recordings.frame(keeper.frames[20].frame());
	EXPECT_FALSE(recordings.recording());
	recordings.toggle();
	for (std::size_t i = 21; i < 30; ++i) {
		recordings.frame(keeper.frames[i].frame());
	}
	// On past frames not shown: the second recording ends too.
	recordings.frame(keeper.frames[50].frame());
	// Going on from the frame on screen hands it over again: that is no other frame, and the
	// third recording, started on it, goes on, each frame kept once.
	recordings.toggle();
	for (const std::size_t i : std::initializer_list<std::size_t>{50, 51, 52, 53, 54, 55, 55, 56, 57, 58, 59}) {
		recordings.frame(keeper.frames[i].frame());
		EXPECT_TRUE(recordings.recording()) << "at frame " << i;
	}
	recordings.finish(keeper.frames[59].frame().time);
	const auto said_a = [&](const std::string& start, const std::string& part = "") {
		return std::any_of(said.begin(), said.end(),
			[&](const std::string& s) { return s.starts_with(start) && s.find(part) != std::string::npos; });
	};
	const std::string first = (folder / "palette-show-0001.gif").string();
	const std::string second = (folder / "palette-show-0002.gif").string();
	EXPECT_TRUE(said_a("the recording " + first + " ends at ")) << testing::PrintToString(said);
	EXPECT_TRUE(said_a("recorded " + first + ": ", " (40 VGA frames), ")) << testing::PrintToString(said);
	EXPECT_TRUE(said_a("recorded " + second + ": ", " (9 VGA frames), ")) << testing::PrintToString(said);
	const std::string third = (folder / "palette-show-0003.gif").string();
	EXPECT_FALSE(said_a("the recording " + third + " ends at ")) << testing::PrintToString(said);
	EXPECT_TRUE(said_a("recorded " + third + ": ", " (9 VGA frames), ")) << testing::PrintToString(said);
	std::filesystem::remove_all(folder);
}

// A recording started and stopped before a frame came (as while paused), by the key or by
// the run's end: said, no file left, and no failure; one kept to --record-from whose time
// never came is one.
TEST(Recordings, ARecordingNoFrameReachedIsNoFailure)
{
	const std::filesystem::path folder = std::filesystem::temp_directory_path()
		/ ("palette-show-unreached-" + std::to_string(::getpid()));
	std::filesystem::remove_all(folder);
	std::filesystem::create_directories(folder);
	struct Said {
		std::string message;
		bool failed;
	};
	std::vector<Said> said;
	const auto listen = [&](const std::string& message, bool failed) { said.push_back({message, failed}); };
	const std::string first = (folder / "palette-show-0001.gif").string();
	const std::string second = (folder / "palette-show-0002.gif").string();
	{
		frontends::Recordings recordings(record::Settings{}, folder.string(), frontends::Recordings::Mode::Live, stderr, listen);
		recordings.toggle();
		recordings.toggle();
		recordings.toggle();
		recordings.finish(0, true);
		EXPECT_FALSE(recordings.failed());
	}
	ASSERT_EQ(said.size(), 4u);
	EXPECT_EQ(said[0].message, "recording " + first);
	EXPECT_EQ(said[1].message, "nothing recorded to " + first + ": it was stopped before a frame was shown");
	EXPECT_EQ(said[2].message, "recording " + second);
	EXPECT_EQ(said[3].message, "nothing recorded to " + second + ": it was stopped before a frame was shown");
	for (const Said& s : said) {
		EXPECT_FALSE(s.failed) << s.message;
	}
	EXPECT_TRUE(std::filesystem::is_empty(folder));

	said.clear();
	record::Settings later;
	later.path = (folder / "later.gif").string();
	later.from = machine::TicksPerSecond;
	{
		frontends::Recordings recordings(later, folder.string(), frontends::Recordings::Mode::Live, stderr, listen);
		ASSERT_TRUE(recordings.start_given());
		recordings.finish(0, true);
		EXPECT_TRUE(recordings.failed());
	}
	ASSERT_FALSE(said.empty());
	EXPECT_TRUE(said.back().failed) << said.back().message;
	EXPECT_TRUE(std::filesystem::is_empty(folder));
	std::filesystem::remove_all(folder);
}

} // namespace
