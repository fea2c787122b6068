// Time controls over a live run, through the session: going back and forward reaches the
// frames shown live; going on from a past frame drops the keys pressed after it, and the
// saved keys replay the run as it was watched.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "frontends/picture/frame_copy.h"
#include "frontends/picture/inspector.h"
#include "frontends/session/key_script.h"
#include "frontends/text/seconds.h"
#include "frontends/live/seek.h"
#include "frontends/session/session.h"
#include "frontends/live/timeline.h"
#include "show/main.h"

namespace {

using frontends::FrameCopy;

constexpr std::uint16_t Space = 0x3920;
constexpr std::uint16_t Enter = 0x1C0D;
constexpr std::uint16_t X = 0x2D78;

// A person at a live front end, as a list of what they do when a frame is on screen: the
// n-th time frame f is shown (counting from 0), act.
class Person : public machine::FrontEnd {
public:
	using Act = std::function<void(machine::Machine&, const machine::Frame&)>;

	Person(frontends::Session& session, frontends::Timeline& timeline) : session_(session), timeline_(timeline) {}

	void at(std::uint64_t frame, int time, Act act) { acts_[{frame, time}] = std::move(act); }
	void press(machine::Machine& machine, std::uint16_t word)
	{
		session_.key_log().type(machine, machine::KeyPress{word});
	}

	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		timeline_.frame(frame);
		shown.emplace_back(frame.number, FrameCopy(frame));
		if (watch != nullptr) {
			written.push_back(watch->written());
		}
		session_.frame(machine, frame);
		const int time = seen_[frame.number]++;
		if (const auto act = acts_.find({frame.number, time}); act != acts_.end()) {
			act->second(machine, frame);
		}
	}

	// Every frame handed over, in order, with its number.
	std::vector<std::pair<std::uint64_t, FrameCopy>> shown;
	// With a watch on the machine's DAC writes: what it held as each of them was handed over,
	// as the inspector marks the registers written in the frame.
	const frontends::WriteWatch* watch = nullptr;
	std::vector<frontends::WrittenRegisters> written;

private:
	frontends::Session& session_;
	frontends::Timeline& timeline_;
	std::map<std::pair<std::uint64_t, int>, Act> acts_;
	std::map<std::uint64_t, int> seen_;
};

// The first time each frame number was shown.
const FrameCopy& first_shown(const Person& person, std::uint64_t number)
{
	for (const auto& [n, frame] : person.shown) {
		if (n == number) {
			return frame;
		}
	}
	static const FrameCopy none;
	ADD_FAILURE() << "frame " << number << " never shown";
	return none;
}

TEST(Timeline, GoingBackForwardAndOnFromAPastFrame)
{
	frontends::RunSettings settings;
	settings.keys = std::get<std::vector<frontends::ScriptedKey>>(frontends::parse_key_script("Enter@1"));
	std::FILE* null = std::fopen("/dev/null", "w");
	frontends::Session session(settings, null);
	frontends::Timeline timeline(session, show::main);
	Person person(session, timeline);
	person.at(300, 0, [&](machine::Machine& m, const machine::Frame&) { person.press(m, Space); });
	// Back from 400 to 250, and on as before: the Space at 300 still ends the fade-in.
	person.at(400, 0, [&](machine::Machine& m, const machine::Frame&) { EXPECT_EQ(timeline.go_to(m, 250), ""); });
	person.at(250, 1, [&](machine::Machine&, const machine::Frame& f) {
		EXPECT_TRUE(timeline.arrived(250));
		EXPECT_TRUE(timeline.in_the_past(f.number));
	});
	// Forward past where it had been, from 420 back to 280 and on from there: the Space at
	// 300 is dropped, and one pressed at 330 ends the fade-in instead.
	person.at(420, 0, [&](machine::Machine& m, const machine::Frame&) { EXPECT_EQ(timeline.go_to(m, 280), ""); });
	person.at(280, 2, [&](machine::Machine& m, const machine::Frame&) { timeline.go_on(m, 280); });
	person.at(330, 2, [&](machine::Machine& m, const machine::Frame&) { person.press(m, Space); });
	person.at(520, 0, [&](machine::Machine& m, const machine::Frame&) { person.press(m, Space); });
	person.at(840, 0, [&](machine::Machine& m, const machine::Frame&) { person.press(m, X); });
	const auto result = timeline.run(person);
	ASSERT_TRUE(result);
	EXPECT_EQ(result->status, 'x');
	EXPECT_EQ(session.finish(timeline.machine(), *result), 'x');
	std::fclose(null);

	// The frames shown again are the frames shown the first time, byte for byte, until the
	// run went on differently.
	std::map<std::uint64_t, int> times;
	for (const auto& [n, frame] : person.shown) {
		if (times[n]++ > 0 && n < 300) {
			ASSERT_TRUE(frame == first_shown(person, n)) << "frame " << n;
		}
	}
	EXPECT_EQ(times[250], 2);
	EXPECT_EQ(times[280], 4); // live, gone back past, gone back to, gone on from
	EXPECT_EQ(times[300], 3);
	// After going on from 280, the fade-in went on where the first time the cross-fade began.
	std::vector<const FrameCopy*> at310;
	for (const auto& [n, frame] : person.shown) {
		if (n == 310) {
			at310.push_back(&frame);
		}
	}
	ASSERT_EQ(at310.size(), 3u);
	EXPECT_TRUE(*at310[0] == *at310[1]);
	EXPECT_FALSE(*at310[2] == *at310[0]);

	// The keys kept are the run as watched: the script's Enter, then the Space at 330, the
	// Space at 520 and the x; replayed from power-on they reach the last frame shown.
	const auto& keys = session.key_log().keys();
	ASSERT_EQ(keys.size(), 4u);
	EXPECT_EQ(keys[1].at, machine::frame_start(330));
	EXPECT_EQ(keys[3].at, machine::frame_start(840));
	const frontends::Seek replay = frontends::seek_frame({}, show::main, keys, 840);
	ASSERT_TRUE(replay.frame);
	EXPECT_TRUE(*replay.frame == person.shown.back().second);
}

// The trace of a run that went back holds the run up to where it first went back: it ends
// with the frame on screen then, and no exit, for the program never ended there (the machine
// was only stopped to run again from power-on). Going on from a past frame and going back
// again add nothing to it; the run itself goes on to its own end.
TEST(Timeline, TheTraceEndsWhereTheRunFirstWentBack)
{
	frontends::RunSettings settings;
	settings.keys = std::get<std::vector<frontends::ScriptedKey>>(frontends::parse_key_script("Enter@1"));
	settings.trace_path = testing::TempDir() + "timeline_trace.jsonl";
	std::FILE* err = std::tmpfile();
	ASSERT_NE(err, nullptr);
	frontends::Session session(settings, err);
	frontends::Timeline timeline(session, show::main);
	Person person(session, timeline);
	person.at(200, 0, [&](machine::Machine& m, const machine::Frame&) { EXPECT_EQ(timeline.go_to(m, 150), ""); });
	person.at(150, 1, [&](machine::Machine& m, const machine::Frame&) { timeline.go_on(m, 150); });
	person.at(300, 0, [&](machine::Machine& m, const machine::Frame&) { person.press(m, Space); });
	person.at(400, 0, [&](machine::Machine& m, const machine::Frame&) { EXPECT_EQ(timeline.go_to(m, 350), ""); });
	person.at(450, 0, [&](machine::Machine& m, const machine::Frame&) { m.stop(7, "done"); });
	const auto result = timeline.run(person);
	ASSERT_TRUE(result);
	EXPECT_EQ(session.finish(timeline.machine(), *result), 7);

	std::ifstream trace(settings.trace_path);
	std::string line;
	std::string last;
	int exits = 0;
	while (std::getline(trace, line)) {
		exits += line.find("\"event\":\"exit\"") != std::string::npos ? 1 : 0;
		last = line;
	}
	EXPECT_EQ(exits, 0);
	EXPECT_NE(last.find("\"event\":\"frame\",\"n\":200}"), std::string::npos) << last;

	std::rewind(err);
	std::string said;
	for (int c = std::fgetc(err); c != EOF; c = std::fgetc(err)) {
		said += static_cast<char>(c);
	}
	std::fclose(err);
	EXPECT_EQ(said, "palette-show: the trace ends at " + frontends::format_seconds(machine::frame_start(200))
			+ " s, where the run first went back\n");
}

// The frames at which the program set a mode (the first frame handed over after it), and
// whether it was 13h.
class ModeSets : public machine::Observer {
public:
	void mode_set(const machine::Machine& machine, std::uint16_t ax, bool done) override
	{
		if (done) {
			frames[machine.frames_shown()] = (ax & 0x7F) == 0x13;
		}
	}
	std::map<std::uint64_t, bool> frames;
};

// The show with its Enter typed live at frame 75 (read as 13h is set, at 76) and the Space
// that ends its fade-in at 230, the rest scripted (its closing text screen from frame 462);
// a step back from one frame to another, a second step from there where asked, and on to the
// show's end. Checkpoints every 100 frames.
struct BackCase {
	const char* what;
	std::uint64_t from;
	std::uint64_t to;
	std::uint64_t again = 0; // from `to`, back again to this frame (0: no second step)
	// What lies between the checkpoint taken up and the frame reached.
	enum class Across { Nothing, ModeSetToGraphics, ModeSetToText, LiveKey } across = Across::Nothing;
	bool first_checkpoint = false;
	bool newest_checkpoint = false;
};

constexpr std::uint64_t LiveEnter = 75;
constexpr std::uint64_t LiveSpace = 230;

const BackCase back_cases[] = {
	{"across the mode set to 13h, from the first checkpoint", 140, 90, 0, BackCase::Across::ModeSetToGraphics, true},
	{"across a key typed live", 260, 240, 0, BackCase::Across::LiveKey},
	{"across the mode set to the closing text screen", 480, 470, 0, BackCase::Across::ModeSetToText},
	{"from the newest checkpoint", 330, 329, 0, BackCase::Across::Nothing, false, true},
	// From the closing text screen, where the DAC is not written, to the frame after a
	// checkpoint in the fade-in, which writes it every frame.
	{"from the text screen to the frame after a checkpoint", 480, 201},
	{"twice in a row, the second time further back", 330, 300, 120, BackCase::Across::LiveKey},
	{"back, then ahead of the furthest frame shown, from a checkpoint ahead", 400, 200, 380},
	{"within the closing text screen", 560, 520},
};

std::string across_name(BackCase::Across across)
{
	switch (across) {
	case BackCase::Across::ModeSetToGraphics: return "a mode set to 13h";
	case BackCase::Across::ModeSetToText: return "a mode set to text";
	case BackCase::Across::LiveKey: return "a key typed live";
	default: return "nothing";
	}
}

TEST(Timeline, AFrameReachedFromACheckpointIsTheFrameOfARunFromPowerOn)
{
	for (const BackCase& c : back_cases) {
		SCOPED_TRACE(c.what);
		frontends::RunSettings settings;
		settings.keys = std::get<std::vector<frontends::ScriptedKey>>(
			frontends::parse_key_script("Space@5 x@9"));
		std::FILE* null = std::fopen("/dev/null", "w");
		frontends::Session session(settings, null);
		frontends::Timeline timeline(session, show::main, frontends::Checkpoints(1024, 100));
		ModeSets modes;
		frontends::WriteWatch writes;
		timeline.on_power_on([&](machine::Machine& m) {
			m.add_observer(&modes);
			m.add_observer(&writes);
		});
		Person person(session, timeline);
		person.watch = &writes;
		std::vector<std::uint64_t> taken_up;
		std::vector<std::pair<std::uint64_t, FrameCopy>> arrivals;
		const auto go = [&](machine::Machine& m, std::uint64_t target) {
			const frontends::Checkpoints::Kept* from = timeline.checkpoints().at_or_before(target - 2);
			ASSERT_NE(from, nullptr);
			taken_up.push_back(from->run.frame());
			if (c.newest_checkpoint) {
				EXPECT_EQ(from, &timeline.checkpoints().kept().back());
			}
			EXPECT_EQ(timeline.go_to(m, target), "");
		};
		const auto arrive = [&](machine::Machine&, const machine::Frame& f) {
			EXPECT_TRUE(timeline.arrived(f.number));
			arrivals.emplace_back(f.number, FrameCopy(f));
		};
		person.at(LiveEnter, 0, [&](machine::Machine& m, const machine::Frame&) { person.press(m, Enter); });
		person.at(LiveSpace, 0, [&](machine::Machine& m, const machine::Frame&) { person.press(m, Space); });
		person.at(c.from, 0, [&](machine::Machine& m, const machine::Frame&) { go(m, c.to); });
		person.at(c.to, 1, [&](machine::Machine& m, const machine::Frame& f) {
			arrive(m, f);
			if (c.again != 0) {
				go(m, c.again);
			}
		});
		if (c.again != 0) {
			person.at(c.again, 1, arrive);
		}
		const auto result = timeline.run(person);
		std::fclose(null);
		ASSERT_TRUE(result);
		EXPECT_EQ(result->status, 'x');

		// The case goes where it says it goes.
		ASSERT_EQ(arrivals.size(), c.again != 0 ? 2u : 1u);
		ASSERT_FALSE(taken_up.empty());
		if (c.first_checkpoint) {
			EXPECT_EQ(taken_up[0], 0u);
		}
		const auto between = [&](std::uint64_t from, std::uint64_t to) {
			const auto mode = modes.frames.upper_bound(from);
			if (mode != modes.frames.end() && mode->first <= to) {
				return mode->second ? BackCase::Across::ModeSetToGraphics : BackCase::Across::ModeSetToText;
			}
			const bool key = (from < LiveEnter && LiveEnter <= to) || (from < LiveSpace && LiveSpace <= to);
			return key ? BackCase::Across::LiveKey : BackCase::Across::Nothing;
		};
		EXPECT_EQ(across_name(between(taken_up[0], c.to)), across_name(c.across));

		// Each frame reached is the frame of a run from power-on with the run's keys, byte for
		// byte and in its picture; and every frame shown again is the frame shown before.
		for (const auto& [number, frame] : arrivals) {
			const frontends::Seek seek = frontends::seek_frame({}, show::main, session.key_log().keys(), number);
			ASSERT_TRUE(seek.frame);
			EXPECT_TRUE(frame == *seek.frame) << "frame " << number;
			std::vector<std::uint32_t> reached;
			std::vector<std::uint32_t> from_power_on;
			EXPECT_EQ(machine::render_exact(frame.frame(), reached), machine::render_exact(seek.frame->frame(), from_power_on));
			EXPECT_EQ(reached, from_power_on);
		}
		// And so are the registers the inspector marks as written in it: the writes since the
		// frame before, none left over from the frame on screen when the run went back.
		std::map<std::uint64_t, std::size_t> first;
		for (std::size_t i = 0; i < person.shown.size(); ++i) {
			const auto& [n, frame] = person.shown[i];
			ASSERT_TRUE(frame == first_shown(person, n)) << "frame " << n;
			const std::size_t at = first.emplace(n, i).first->second;
			ASSERT_EQ(person.written[i], person.written[at]) << "frame " << n;
		}
	}
}

// However long the run, the checkpoints stay within their count and their memory: every
// other one goes and the spacing doubles, the first one always stays, and a frame reached
// from what is left is still the frame of a run from power-on.
TEST(Timeline, CheckpointsThinOutWithinTheirLimits)
{
	struct Limits {
		const char* what;
		std::size_t count;
		std::size_t memory;
	};
	const Limits limits[] = {
		{"by count", 8, std::size_t{64} << 20},
		{"by memory", 1024, 200'000},
	};
	for (const Limits& limit : limits) {
		SCOPED_TRACE(limit.what);
		frontends::RunSettings settings;
		settings.keys = std::get<std::vector<frontends::ScriptedKey>>(
			frontends::parse_key_script("Enter@1 Space@3 Space@5 x@9"));
		std::FILE* null = std::fopen("/dev/null", "w");
		frontends::Session session(settings, null);
		frontends::Timeline timeline(session, show::main, frontends::Checkpoints(limit.count, 10, limit.memory));
		Person person(session, timeline);
		std::size_t most = 0;
		std::size_t most_bytes = 0;
		for (std::uint64_t f = 1; f < 600; ++f) {
			person.at(f, 0, [&](machine::Machine&, const machine::Frame&) {
				most = std::max(most, timeline.checkpoints().kept().size());
				most_bytes = std::max(most_bytes, timeline.checkpoints().bytes());
			});
		}
		std::uint64_t spacing = 0;
		person.at(600, 0, [&](machine::Machine& m, const machine::Frame&) {
			const auto& kept = timeline.checkpoints().kept();
			spacing = timeline.checkpoints().spacing();
			ASSERT_FALSE(kept.empty());
			EXPECT_EQ(kept.front().run.frame(), 0u);
			for (std::size_t i = 1; i < kept.size(); ++i) {
				EXPECT_GE(kept[i].run.frame() - kept[i - 1].run.frame(), spacing / 2);
			}
			EXPECT_EQ(timeline.go_to(m, 450), "");
		});
		// Then from there to frame 5, from the first checkpoint, kept through every thinning.
		std::map<std::uint64_t, FrameCopy> reached;
		person.at(450, 1, [&](machine::Machine& m, const machine::Frame& f) {
			reached.emplace(450, FrameCopy(f));
			EXPECT_EQ(timeline.go_to(m, 5), "");
		});
		person.at(5, 1, [&](machine::Machine&, const machine::Frame& f) { reached.emplace(5, FrameCopy(f)); });
		const auto result = timeline.run(person);
		std::fclose(null);
		ASSERT_TRUE(result);
		EXPECT_EQ(result->status, 'x');
		// One machine runs a program at a time: the runs from power-on come after.
		ASSERT_EQ(reached.size(), 2u);
		for (const auto& [number, frame] : reached) {
			const frontends::Seek seek = frontends::seek_frame({}, show::main, session.key_log().keys(), number);
			ASSERT_TRUE(seek.frame);
			EXPECT_TRUE(frame == *seek.frame) << "frame " << number;
		}
		// And the run from frame 5 on went on as it had the first time.
		for (const auto& [n, frame] : person.shown) {
			ASSERT_TRUE(frame == first_shown(person, n)) << "frame " << n;
		}
		EXPECT_LT(most, limit.count);
		EXPECT_LE(most_bytes, limit.memory);
		// 60 checkpoints' worth of frames at 10 apart: at least three thinnings.
		EXPECT_GE(spacing, 80u);
	}
}

// Until they thin out, checkpoints are taken a spacing of frames apart exactly, from the first
// frame on.
TEST(Timeline, ACheckpointIsTakenEverySpacingOfFrames)
{
	frontends::RunSettings settings;
	settings.keys = std::get<std::vector<frontends::ScriptedKey>>(
		frontends::parse_key_script("Enter@1 Space@3 Space@5 x@9"));
	std::FILE* null = std::fopen("/dev/null", "w");
	frontends::Session session(settings, null);
	frontends::Timeline timeline(session, show::main, frontends::Checkpoints(1024, 10, std::size_t{64} << 20));
	Person person(session, timeline);
	std::vector<std::uint64_t> frames;
	person.at(105, 0, [&](machine::Machine&, const machine::Frame&) {
		for (const auto& kept : timeline.checkpoints().kept()) {
			frames.push_back(kept.run.frame());
		}
	});
	const auto result = timeline.run(person);
	std::fclose(null);
	ASSERT_TRUE(result);
	EXPECT_EQ(frames, (std::vector<std::uint64_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

// Going on from a past frame drops the checkpoints taken after it in the run as it was: going
// back later to a frame after one of them reaches the frame of the run without the dropped
// key, as a run from power-on with the keys kept shows it.
TEST(Timeline, GoingOnFromAPastFrameDropsTheCheckpointsAfterIt)
{
	frontends::RunSettings settings;
	settings.max_time = 5 * machine::TicksPerSecond;
	std::FILE* null = std::fopen("/dev/null", "w");
	frontends::Session session(settings, null);
	frontends::Timeline timeline(session, show::main);
	Person person(session, timeline);
	person.at(20, 0, [&](machine::Machine& m, const machine::Frame&) { person.press(m, 0x1C0D); });
	// The Space ends the fade-in at frame 100; the checkpoint at frame 140 holds the cross-fade.
	person.at(100, 0, [&](machine::Machine& m, const machine::Frame&) { person.press(m, 0x3920); });
	person.at(170, 0, [&](machine::Machine& m, const machine::Frame&) { EXPECT_EQ(timeline.go_to(m, 100), ""); });
	person.at(100, 1, [&](machine::Machine& m, const machine::Frame&) { EXPECT_TRUE(timeline.go_on(m, 100)); });
	person.at(220, 0, [&](machine::Machine& m, const machine::Frame&) { EXPECT_EQ(timeline.go_to(m, 150), ""); });
	std::optional<FrameCopy> reached;
	person.at(150, 2, [&](machine::Machine&, const machine::Frame& f) { reached.emplace(f); });
	const auto result = timeline.run(person);
	std::fclose(null);
	ASSERT_TRUE(result);
	ASSERT_TRUE(reached);
	ASSERT_EQ(session.key_log().keys().size(), 1u) << "the Space is dropped";
	const frontends::Seek seek = frontends::seek_frame({}, show::main, session.key_log().keys(), 150);
	ASSERT_TRUE(seek.frame);
	EXPECT_TRUE(*reached == *seek.frame);
}

} // namespace
