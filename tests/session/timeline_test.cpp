// Time controls over a live run, through the session: going back and forward reaches the
// frames shown live; going on from a past frame drops the keys pressed after it, and the
// saved keys replay the run as it was watched.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <variant>

#include "frontends/picture/frame_copy.h"
#include "frontends/session/key_script.h"
#include "frontends/text/seconds.h"
#include "frontends/live/seek.h"
#include "frontends/session/session.h"
#include "frontends/live/timeline.h"
#include "show/main.h"

namespace {

using frontends::FrameCopy;

constexpr std::uint16_t Space = 0x3920;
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
		session_.frame(machine, frame);
		const int time = seen_[frame.number]++;
		if (const auto act = acts_.find({frame.number, time}); act != acts_.end()) {
			act->second(machine, frame);
		}
	}

	// Every frame handed over, in order, with its number.
	std::vector<std::pair<std::uint64_t, FrameCopy>> shown;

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

} // namespace
