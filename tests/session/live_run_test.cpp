// The time controls of a live run, as a person uses them through real keys: the cases every
// front end plays (time_control_cases.h), here through the native live run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "frontends/live/live_run.h"
#include "frontends/session/key_script.h"
#include "frontends/session/session.h"
#include "show/main.h"
#include "time_control_cases.h"

namespace {

using frontends::HostCommand;
using time_control_cases::Act;
using time_control_cases::Case;

class NoTime : public frontends::TimeSource {
public:
	Nanoseconds now() override { return 0; }
	void sleep_until(Nanoseconds) override {}
};

// Counts the runs from power-on again: the frames a machine composes start over from 0.
class Reruns : public machine::Observer {
public:
	void frame(machine::Ticks, std::uint64_t number) override
	{
		if (number < last_) {
			++count;
		}
		last_ = number;
	}
	int count = 0;

private:
	std::uint64_t last_ = 0;
};

// A person at a live front end, doing the acts in order.
class Person : public machine::FrontEnd {
public:
	Person(frontends::LiveRun& live, const std::vector<Act>& acts) : live_(live), acts_(acts.begin(), acts.end()) {}

	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		if (live_.passing(machine, frame)) {
			return;
		}
		live_.show(machine, frame);
		if (live_.paused()) {
			land(frame);
		}
		while (!acts_.empty() && due(acts_.front(), frame)) {
			const Act act = acts_.front();
			acts_.pop_front();
			switch (act.kind) {
			case Act::Kind::PauseAt:
				live_.command(machine, HostCommand::Pause);
				land(frame);
				break;
			case Act::Kind::Resume:
				live_.command(machine, HostCommand::Pause);
				break;
			case Act::Kind::TypeAt:
			case Act::Kind::TypeNext:
			case Act::Kind::Press:
				live_.key(machine, machine::KeyPress{act.word}, act.shifted);
				break;
			}
			if (live_.leave()) {
				return;
			}
		}
	}
	bool key_can_come(machine::Machine&, bool) override { return true; }

	bool done() const { return acts_.empty(); }

	std::vector<std::uint64_t> landings;
	std::vector<bool> past;

private:
	bool due(const Act& act, const machine::Frame& frame) const
	{
		switch (act.kind) {
		case Act::Kind::PauseAt:
		case Act::Kind::TypeAt:
			return !live_.paused() && act.frame == frame.number;
		case Act::Kind::TypeNext:
			return !live_.paused();
		case Act::Kind::Press:
		case Act::Kind::Resume:
			return live_.paused();
		}
		return false;
	}

	void land(const machine::Frame& frame)
	{
		landings.push_back(frame.number);
		past.push_back(live_.host_state().position.find("(past)") != std::string::npos);
	}

	frontends::LiveRun& live_;
	std::deque<Act> acts_;
};

TEST(LiveRun, TheTimeControlsThroughKeys)
{
	for (const Case& c : time_control_cases::cases()) {
		SCOPED_TRACE(c.name);
		frontends::RunSettings settings;
		if (c.script != nullptr) {
			settings.keys =
				std::get<std::vector<frontends::ScriptedKey>>(frontends::parse_key_script(c.script));
		}
		settings.max_time = 30 * machine::TicksPerSecond;
		std::FILE* null = std::fopen("/dev/null", "w");
		frontends::Session session(settings, null, frontends::Session::Kind::Live);
		NoTime time;
		frontends::LiveRun live(session, show::main, time);
		Reruns reruns;
		live.observe(reruns);
		Person person(live, c.acts);
		const auto result = live.run(person);
		ASSERT_TRUE(result);
		EXPECT_TRUE(person.done());
		EXPECT_EQ(person.landings, c.landings);
		EXPECT_EQ(person.past, c.past);
		EXPECT_EQ(result->status, c.status);
		std::vector<std::uint16_t> keys;
		for (const frontends::ScriptedKey& k : session.key_log().keys()) {
			keys.push_back(k.key.word);
		}
		EXPECT_EQ(keys, c.keys);
		EXPECT_EQ(reruns.count, c.reruns);
		std::fclose(null);
	}
}

// A clock that moves only as it is told: by the pacer's sleeps, and by a stall of five
// seconds before each of the frames named.
class StallingTime : public frontends::TimeSource {
public:
	Nanoseconds now() override { return t; }
	void sleep_until(Nanoseconds until) override { t = std::max(t, until); }
	Nanoseconds t = 1'000'000'000;
};

class PacedFrontEnd : public machine::FrontEnd {
public:
	PacedFrontEnd(frontends::LiveRun& live, StallingTime& time, std::vector<std::uint64_t> stalls)
		: live_(live), time_(time), stalls_(std::move(stalls))
	{
	}
	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		live_.show(machine, frame);
		if (std::find(stalls_.begin(), stalls_.end(), frame.number) != stalls_.end()) {
			time_.t += 5'000'000'000;
		}
		live_.pace(frame);
	}
	bool key_can_come(machine::Machine&, bool) override { return true; }

private:
	frontends::LiveRun& live_;
	StallingTime& time_;
	std::vector<std::uint64_t> stalls_;
};

// A run that fell behind real time says so at its end, and how often the time lost was
// given up; one that kept up says nothing of it.
TEST(LiveRun, ARunThatFellBehindSaysHowOften)
{
	struct Stalls {
		std::vector<std::uint64_t> stalls;
		const char* said; // nullptr: nothing of it
	};
	const Stalls cases[] = {
		{{}, nullptr},
		{{10}, "the run fell behind real time once (this computer was too slow or too busy for it); the time lost was "
			   "skipped"},
		{{10, 20}, "the run fell behind real time 2 times (this computer was too slow or too busy for it); the time "
				   "lost was skipped"},
		{{10, 20, 30}, "the run fell behind real time 3 times (this computer was too slow or too busy for it); the "
					   "time lost was skipped"},
	};
	for (const Stalls& c : cases) {
		SCOPED_TRACE(c.stalls.size());
		frontends::RunSettings settings;
		settings.max_time = machine::TicksPerSecond;
		std::FILE* null = std::fopen("/dev/null", "w");
		frontends::Session session(settings, null, frontends::Session::Kind::Live);
		StallingTime time;
		frontends::LiveRun live(session, show::main, time);
		PacedFrontEnd front_end(live, time, c.stalls);
		ASSERT_TRUE(live.run(front_end));
		if (c.said != nullptr) {
			EXPECT_EQ(session.notice(), c.said);
		} else {
			EXPECT_EQ(session.notice().find("fell behind"), std::string::npos) << session.notice();
		}
		std::fclose(null);
	}
}

} // namespace
