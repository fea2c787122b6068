// The time controls of a live run, as a person uses them through real keys: the cases every
// front end plays (time_control_cases.h), here through the native live run.

#include <gtest/gtest.h>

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

} // namespace
