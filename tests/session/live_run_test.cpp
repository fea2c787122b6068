// The time controls of a live run, as a person uses them through real keys: one table of
// cases, each a key script, what is pressed at which frame, the frames the run then shows
// while paused, how it ends and which keys it keeps.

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

namespace {

using frontends::HostCommand;

constexpr std::uint16_t Left = 0x4BE0;
constexpr std::uint16_t Right = 0x4DE0;
constexpr std::uint16_t Home = 0x47E0;
constexpr std::uint16_t Space = 0x3920;
constexpr std::uint16_t A = 0x1E61;

// Takes place at a frame shown: the given one as the run goes on, or (Landed) the frame the
// last key or command led to.
constexpr std::uint64_t Landed = ~std::uint64_t{0};

struct Act {
	std::uint64_t at = Landed;
	std::variant<HostCommand, std::uint16_t> what;
	bool shifted = false;
};

Act pause_at(std::uint64_t frame) { return {frame, HostCommand::Pause}; }
Act command(HostCommand c) { return {Landed, c}; }
Act key(std::uint16_t word, bool shifted = false) { return {Landed, word, shifted}; }
Act type_at(std::uint64_t frame, std::uint16_t word) { return {frame, word}; }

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
	Person(frontends::LiveRun& live, std::vector<Act> acts) : live_(live), acts_(acts.begin(), acts.end()) {}

	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		if (live_.passing(machine, frame)) {
			return;
		}
		live_.show(machine, frame);
		if (live_.paused()) {
			landings.push_back(frame.number);
			positions.push_back(live_.host_state().position);
		}
		while (!acts_.empty() && (acts_.front().at == Landed ? live_.paused() : acts_.front().at == frame.number)) {
			const Act act = acts_.front();
			acts_.pop_front();
			if (const auto* c = std::get_if<HostCommand>(&act.what)) {
				const bool was_paused = live_.paused();
				live_.command(machine, *c);
				if (!was_paused && live_.paused()) {
					landings.push_back(frame.number);
					positions.push_back(live_.host_state().position);
				}
			} else {
				live_.key(machine, machine::KeyPress{std::get<std::uint16_t>(act.what)}, act.shifted);
			}
			if (live_.leave()) {
				return;
			}
		}
	}
	bool key_can_come(machine::Machine&, bool blocking) override { return !blocking; }

	bool done() const { return acts_.empty(); }

	// The frames shown while paused, the first the one the pause began on; and where the run
	// said it was at each.
	std::vector<std::uint64_t> landings;
	std::vector<std::string> positions;

private:
	frontends::LiveRun& live_;
	std::deque<Act> acts_;
};

struct Outcome {
	std::vector<std::uint64_t> landings;
	std::vector<std::string> positions;
	int status = 0;
	std::vector<machine::Ticks> keys_at;
	std::vector<std::uint16_t> keys;
	int reruns = 0;
	std::uint64_t phase_of_260 = 0; // the first frame of the phase frame 260 is in
};

Outcome live_run(const char* script, std::vector<Act> acts)
{
	frontends::RunSettings settings;
	settings.keys = std::get<std::vector<frontends::ScriptedKey>>(frontends::parse_key_script(script));
	settings.max_time = 20 * machine::TicksPerSecond;
	std::FILE* null = std::fopen("/dev/null", "w");
	frontends::Session session(settings, null, frontends::Session::Kind::Live);
	NoTime time;
	frontends::LiveRun live(session, show::main, time);
	Reruns reruns;
	live.observe(reruns);
	Person person(live, std::move(acts));
	Outcome outcome;
	const auto result = live.run(person);
	EXPECT_TRUE(result);
	EXPECT_TRUE(person.done());
	outcome.status = result ? result->status : -1;
	outcome.landings = person.landings;
	outcome.positions = person.positions;
	for (const frontends::ScriptedKey& k : session.key_log().keys()) {
		outcome.keys.push_back(k.key.word);
		outcome.keys_at.push_back(k.at);
	}
	outcome.reruns = reruns.count;
	outcome.phase_of_260 = live.phases().start_of(260);
	std::fclose(null);
	return outcome;
}

TEST(LiveRun, TheTimeControlsThroughKeys)
{
	// "Enter@1" starts the fade-in, which goes on until a key; "Space@3 Space@5 x@8" end it,
	// the blue cycling and the show, with status 'x'.
	const char* const until_a_key = "Enter@1";
	const char* const to_the_end = "Enter@1 Space@3 Space@5 x@8";
	constexpr std::uint64_t FadeIn = 70; // the frame the Enter at 1 s is read in
	const std::vector<std::uint16_t> enter{0x1C0D};
	const std::vector<std::uint16_t> script_keys{0x1C0D, Space, Space, 0x2D78};
	struct Case {
		const char* name;
		const char* script;
		std::vector<Act> acts;
		std::vector<std::uint64_t> landings;
		std::vector<bool> past; // whether each landing says "(past)"
		int status;
		std::vector<std::uint16_t> keys;
		int reruns;
	};
	const int no_more_keys = 3;
	const Case cases[] = {
		{"a second back, then forward", until_a_key,
			{pause_at(250), key(Left, true), key(Right, true), key(Right, true), command(HostCommand::Quit)},
			{250, 180, 250, 320}, {false, true, false, false}, 130, enter, 1},
		{"three frames back and three forward", until_a_key,
			{pause_at(250), key(Left), key(Left), key(Left), key(Right), key(Right), key(Right),
				command(HostCommand::Quit)},
			{250, 249, 248, 247, 248, 249, 250}, {false, true, true, true, true, true, false}, 130, enter, 3},
		{"Home, and Home twice", until_a_key,
			{pause_at(250), key(Home), key(Home), key(Home), command(HostCommand::Quit)},
			{250, FadeIn, 0}, {false, true, true}, 130, enter, 2},
		{"stepping past the furthest frame", until_a_key,
			{pause_at(250), key(Right), key(Right), key(Right, true), command(HostCommand::Quit)},
			{250, 251, 252, 322}, {false, false, false, false}, 130, enter, 0},
		// Going on from frame 99 keeps the script's keys after it: the show runs to its end.
		{"going on from a past frame, scripted keys after it", to_the_end,
			{pause_at(100), key(Left), key(A)}, {100, 99}, {false, true}, 'x', script_keys, 2},
		// A Space typed as frame 100 is shown would end the fade-in; going on from frame 100
		// drops it, and the fade-in goes on to the time limit.
		{"going on from the frame a key was typed at", until_a_key,
			{type_at(100, Space), pause_at(170), key(Left, true), command(HostCommand::Pause)}, {170, 100},
			{false, true}, no_more_keys, enter, 2},
		// After going on from frame 230, frame 260 is a new one, though before the old
		// furthest (300): no "(past)", and ending the pause there needs no run from power-on.
		{"pausing after going on, before the old furthest frame", until_a_key,
			{pause_at(300), key(Left, true), command(HostCommand::Pause), pause_at(260), command(HostCommand::Pause),
				pause_at(400), command(HostCommand::Quit)},
			{300, 230, 260, 400}, {false, true, false, false}, 130, enter, 2},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const Outcome o = live_run(c.script, c.acts);
		EXPECT_EQ(o.landings, c.landings);
		EXPECT_EQ(o.status, c.status);
		EXPECT_EQ(o.keys, c.keys);
		EXPECT_EQ(o.reruns, c.reruns);
		std::vector<bool> past;
		for (const std::string& position : o.positions) {
			past.push_back(position.find("(past)") != std::string::npos);
		}
		EXPECT_EQ(past, c.past);
		if (std::string(c.name).find("typed at") != std::string::npos) {
			// The fade-in went on past the frames where the Space had ended it.
			EXPECT_EQ(o.phase_of_260, FadeIn);
		}
	}
}

} // namespace
