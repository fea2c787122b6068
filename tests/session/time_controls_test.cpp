// The time controls over a live run: where each step goes, and a person stepping through the
// show while paused sees the frames shown live, byte for byte, and goes on from a past frame.

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>
#include <variant>

#include "frontends/picture/frame_copy.h"
#include "frontends/session/key_script.h"
#include "frontends/live/seek.h"
#include "frontends/session/session.h"
#include "frontends/live/time_controls.h"
#include "show/main.h"

namespace {

using frontends::FrameCopy;
using frontends::TimeControls;
using frontends::HostCommand;

constexpr std::uint16_t Space = 0x3920;
constexpr std::uint16_t X = 0x2D78;

std::vector<frontends::ScriptedKey> script(const char* text)
{
	return std::get<std::vector<frontends::ScriptedKey>>(frontends::parse_key_script(text));
}

TEST(TimeControls, WhereEachStepGoes)
{
	// Phases starting at frames 0, 70 and 300.
	machine::Machine m;
	frontends::PhaseLog phases;
	m.add_observer(&phases);
	frontends::type_keys(m, script("Enter@1 Space@4.3 x@5 x@6 x@7 x@8"));
	m.run(show::main);
	ASSERT_GE(phases.starts().size(), 3u);
	const std::uint64_t fade_in = phases.starts()[1];
	const std::uint64_t cycling = phases.starts()[2];
	struct Case {
		std::uint64_t shown;
		HostCommand step;
		std::uint64_t target;
	};
	const Case cases[] = {
		{0, HostCommand::FrameBack, 0},
		{0, HostCommand::SecondBack, 0},
		{50, HostCommand::SecondBack, 0},
		{10, HostCommand::FrameForward, 11},
		{10, HostCommand::FrameBack, 9},
		// A second is 70.086 frames: the nearest frame, 70 away both ways.
		{1000, HostCommand::SecondBack, 930},
		{1000, HostCommand::SecondForward, 1070},
		{0, HostCommand::SecondForward, 70},
		{69, HostCommand::SecondBack, 0},
		{70, HostCommand::SecondBack, 0},
		{71, HostCommand::SecondBack, 1},
		{fade_in + 5, HostCommand::PhaseStart, fade_in},
		{cycling - 1, HostCommand::PhaseStart, fade_in},
		// From a phase's first frame, to the one before's.
		{cycling, HostCommand::PhaseStart, fade_in},
		{fade_in, HostCommand::PhaseStart, 0},
		{0, HostCommand::PhaseStart, 0},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(frontends::step_target(c.shown, c.step, phases), c.target)
			<< "from " << c.shown << " step " << static_cast<int>(c.step);
	}
}

TEST(TimeControls, WhatAKeyDoesWhilePaused)
{
	// The grey keys' words, with and without Shift; every other key (the keypad's Left, Ctrl
	// with an arrow, a key whose word is not known yet) ends the pause.
	struct Case {
		std::uint16_t word;
		bool shifted;
		HostCommand does;
	};
	const Case cases[] = {
		{0x4BE0, false, HostCommand::FrameBack},
		{0x4BE0, true, HostCommand::SecondBack},
		{0x4DE0, false, HostCommand::FrameForward},
		{0x4DE0, true, HostCommand::SecondForward},
		{0x47E0, false, HostCommand::PhaseStart},
		{0x47E0, true, HostCommand::Resume},
		{0x4B00, false, HostCommand::Resume},
		{0x73E0, false, HostCommand::Resume},
		{Space, false, HostCommand::Resume},
		{0, true, HostCommand::Resume},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(frontends::paused_key(c.word, c.shifted), c.does) << std::hex << c.word << " " << c.shifted;
	}
}

// A person at a paused front end: at each frame shown, the next of a list of things to do.
class Person : public machine::FrontEnd {
public:
	using Act = std::function<void(machine::Machine&, const machine::Frame&)>;

	Person(frontends::Session& session, TimeControls& controls) : session_(session), controls_(controls) {}

	// The n-th time frame f is shown (from 0), act.
	void at(std::uint64_t frame, int time, Act act) { acts_[{frame, time}] = std::move(act); }

	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		if (controls_.passing(frame)) {
			++passed;
			session_.frame(machine, frame);
			return;
		}
		shown.emplace_back(frame.number, FrameCopy(frame));
		session_.frame(machine, frame);
		const int time = seen_[frame.number]++;
		if (const auto act = acts_.find({frame.number, time}); act != acts_.end()) {
			act->second(machine, frame);
		}
	}

	void step(machine::Machine& machine, std::uint64_t shown_now, HostCommand step)
	{
		const TimeControls::Step taken = controls_.step(machine, shown_now, step);
		EXPECT_EQ(taken.refused, "");
		EXPECT_EQ(taken.outcome, TimeControls::Outcome::Leave);
	}
	void press(machine::Machine& machine, std::uint16_t word)
	{
		session_.key_log().type(machine, machine::KeyPress{word});
	}

	std::vector<std::pair<std::uint64_t, FrameCopy>> shown;
	int passed = 0;

private:
	frontends::Session& session_;
	TimeControls& controls_;
	std::map<std::pair<std::uint64_t, int>, Act> acts_;
	std::map<std::uint64_t, int> seen_;
};

TEST(TimeControls, SteppingThroughTheShowAndGoingOnFromAPastFrame)
{
	frontends::RunSettings settings;
	settings.keys = script("Enter@1");
	settings.max_time = 30 * machine::TicksPerSecond;
	std::FILE* null = std::fopen("/dev/null", "w");
	frontends::Session session(settings, null);
	TimeControls controls(session, show::main);
	Person person(session, controls);
	// Live to 400 with a Space at 300 (the fade-in ends, the cross-fade to blue and the blue
	// cycling follow); then back a second, a frame, forward a second, to the start of the
	// phase three times (the cycling's, the cross-fade's, the fade-in's), forward a frame, and
	// going on there: the Space is dropped.
	std::uint64_t cycling = 0;
	person.at(300, 0, [&](machine::Machine& m, const machine::Frame&) { person.press(m, Space); });
	person.at(400, 0, [&](machine::Machine& m, const machine::Frame&) {
		cycling = controls.phases().start_of(400);
		EXPECT_GT(cycling, 300u);
		EXPECT_EQ(controls.position(person.shown.back().second.frame()), "frame 400  5.720 s");
		person.step(m, 400, HostCommand::SecondBack);
	});
	person.at(330, 1, [&](machine::Machine& m, const machine::Frame& f) {
		EXPECT_EQ(controls.position(f), "frame 330  4.722 s  (past)");
		person.step(m, 330, HostCommand::FrameBack);
	});
	person.at(329, 1, [&](machine::Machine& m, const machine::Frame&) { person.step(m, 329, HostCommand::SecondForward); });
	person.at(399, 1, [&](machine::Machine& m, const machine::Frame&) { person.step(m, 399, HostCommand::PhaseStart); });
	person.at(332, 1, [&](machine::Machine& m, const machine::Frame&) {
		EXPECT_EQ(cycling, 332u);
		person.step(m, 332, HostCommand::PhaseStart);
	});
	person.at(301, 1, [&](machine::Machine& m, const machine::Frame&) { person.step(m, 301, HostCommand::PhaseStart); });
	person.at(70, 1, [&](machine::Machine& m, const machine::Frame& f) {
		// The fade-in began with the Enter at 1 s, while the beam drew line 38 of frame 70:
		// the frame shows the opening screen above it and black from there.
		EXPECT_EQ(f.mode, machine::VideoMode::Text);
		EXPECT_EQ(f.blank_from / machine::TicksPerLine, 38u);
		person.step(m, 70, HostCommand::FrameForward);
	});
	person.at(71, 1, [&](machine::Machine& m, const machine::Frame&) {
		EXPECT_EQ(controls.go_on(m, 71), TimeControls::Outcome::Leave);
	});
	// Gone on (frames from 401 on are new): the fade-in goes on past 300 with no Space; one at 500 ends it, and an x at the
	// closing screen.
	person.at(500, 0, [&](machine::Machine& m, const machine::Frame&) {
		EXPECT_EQ(controls.go_on(m, 500), TimeControls::Outcome::Stay);
		person.press(m, Space);
	});
	person.at(700, 0, [&](machine::Machine& m, const machine::Frame&) { person.press(m, Space); });
	person.at(1100, 0, [&](machine::Machine& m, const machine::Frame&) { person.press(m, X); });
	const auto result = controls.run(person);
	ASSERT_TRUE(result);
	EXPECT_EQ(result->status, 'x');
	EXPECT_TRUE(controls.used());
	EXPECT_EQ(session.finish(controls.machine(), *result), 'x');
	std::fclose(null);

	// The phases found over the run, gone back and on as it was, are those of the run as
	// watched, from power-on.
	machine::Machine from_power_on;
	frontends::PhaseLog phases;
	from_power_on.add_observer(&phases);
	frontends::type_keys(from_power_on, session.key_log().keys());
	from_power_on.run(show::main);
	EXPECT_EQ(controls.phases().starts(), phases.starts());

	// What was shown, in order: the steps' targets, each the frame shown live byte for byte.
	std::vector<std::uint64_t> order;
	std::map<std::uint64_t, const FrameCopy*> first;
	std::uint64_t previous = 0;
	for (const auto& [n, frame] : person.shown) {
		if (!first.contains(n)) {
			first[n] = &frame;
		} else if (n <= 400 && order.size() < 8) {
			EXPECT_TRUE(frame == *first[n]) << "frame " << n;
		}
		if (order.empty() || n != previous + 1) {
			order.push_back(n);
		}
		previous = n;
	}
	ASSERT_GE(order.size(), 8u);
	EXPECT_EQ(order[0], 0u);
	EXPECT_EQ(order[1], 330u);
	EXPECT_EQ(order[2], 329u);
	EXPECT_EQ(order[3], 399u);
	EXPECT_EQ(order[4], cycling);
	EXPECT_EQ(order[5], 301u);
	EXPECT_EQ(order[6], 70u);
	EXPECT_EQ(order[7], 71u);
	// Forward a second passed 69 frames unseen.
	EXPECT_EQ(person.passed, 69);

	// The keys kept: the Enter, and those pressed after going on.
	const auto& keys = session.key_log().keys();
	ASSERT_EQ(keys.size(), 4u);
	EXPECT_EQ(keys[1].at, machine::frame_start(500));
	const frontends::Seek replay = frontends::seek_frame({}, show::main, keys, 1100);
	ASSERT_TRUE(replay.frame);
	EXPECT_TRUE(*replay.frame == person.shown.back().second);
}

} // namespace
