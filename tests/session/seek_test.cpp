// Going back: a frame reached again by a re-run from power-on, with the keys of the run, is
// byte for byte the frame shown live at that moment.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <variant>

#include "frontends/picture/frame_copy.h"
#include "frontends/session/key_script.h"
#include "frontends/live/seek.h"
#include "frontends/session/session.h"
#include "show/main.h"

namespace {

using frontends::FrameCopy;

// A live front end as a person drives it: keys pressed when given frames are on screen, typed
// through the session like every live key; some frames kept as they were shown.
class Watcher : public machine::FrontEnd {
public:
	Watcher(frontends::Session& session, std::map<std::uint64_t, std::uint16_t> presses, std::set<std::uint64_t> keep)
		: session_(session), presses_(std::move(presses)), keep_(std::move(keep))
	{
	}

	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		if (keep_.contains(frame.number)) {
			shown.emplace(frame.number, FrameCopy(frame));
		}
		if (torn == 0 && !frame.one_palette()) {
			torn = frame.number;
			shown.emplace(frame.number, FrameCopy(frame));
		}
		last = frame.number;
		session_.frame(machine, frame);
		if (const auto press = presses_.find(frame.number); press != presses_.end()) {
			session_.key_log().type(machine, machine::KeyPress{press->second});
		}
	}

	std::map<std::uint64_t, FrameCopy> shown;
	std::uint64_t torn = 0;
	std::uint64_t last = 0;

private:
	frontends::Session& session_;
	std::map<std::uint64_t, std::uint16_t> presses_;
	std::set<std::uint64_t> keep_;
};

constexpr std::uint16_t Space = 0x3920;
constexpr std::uint16_t X = 0x2D78;

struct LiveRun {
	std::vector<frontends::ScriptedKey> keys;
	std::map<std::uint64_t, FrameCopy> shown;
	std::uint64_t torn = 0;
	std::uint64_t last = 0;
};

// The show watched live: Enter scripted at 1 s, then Space, Space and x pressed by hand.
LiveRun watch(const std::set<std::uint64_t>& keep)
{
	frontends::RunSettings settings;
	settings.keys = std::get<std::vector<frontends::ScriptedKey>>(frontends::parse_key_script("Enter@1"));
	settings.save_keys_path = "unused";
	std::FILE* null = std::fopen("/dev/null", "w");
	frontends::Session session(settings, null);
	Watcher watcher(session, {{300, Space}, {520, Space}, {840, X}}, keep);
	machine::Machine machine(settings.machine);
	machine.set_front_end(&watcher);
	EXPECT_TRUE(session.start(machine));
	const machine::RunResult result = machine.run(show::main);
	EXPECT_EQ(result.status, 'x');
	std::fclose(null);
	return {session.key_log().keys(), std::move(watcher.shown), watcher.torn, watcher.last};
}

TEST(Seek, AFrameReachedAgainIsTheFrameShownLive)
{
	ASSERT_EQ(frontends::rerun_unavailable(), "");
	// The first frames, the text screen, the mode set, the fade-in, the frames of each key
	// press and the one after, cycling, the closing screen's first and last frames, and the
	// first frame an upload tore (found as the run goes).
	const std::set<std::uint64_t> targets{0, 1, 69, 70, 71, 150, 299, 300, 301, 519, 520, 521, 600, 700, 839, 840};
	const LiveRun live = watch(targets);
	ASSERT_GT(live.torn, 0u);
	ASSERT_EQ(live.shown.size(), targets.size() + (targets.contains(live.torn) ? 0 : 1)) << live.torn;
	ASSERT_EQ(live.last, 840u);
	for (const auto& [number, frame] : live.shown) {
		SCOPED_TRACE(number);
		const frontends::Seek seek = frontends::seek_frame({}, show::main, live.keys, number);
		ASSERT_EQ(seek.error, "");
		ASSERT_TRUE(seek.frame);
		EXPECT_EQ(seek.frame->frame().number, number);
		EXPECT_TRUE(*seek.frame == frame);
	}
	// Going on from a past frame drops the keys after it: frame n is the same without them.
	for (const std::uint64_t number : {150u, 300u, 520u, 700u}) {
		SCOPED_TRACE(number);
		const auto kept = frontends::keys_before_frame(live.keys, number);
		EXPECT_LT(kept.size(), live.keys.size());
		const frontends::Seek seek = frontends::seek_frame({}, show::main, kept, number);
		ASSERT_TRUE(seek.frame);
		EXPECT_TRUE(*seek.frame == live.shown.at(number));
	}
	// Past the end of the run there is no frame.
	EXPECT_FALSE(frontends::seek_frame({}, show::main, live.keys, live.last + 1).frame);
}

TEST(Seek, KeysBeforeAFrameAreThoseThatReachedTheMachineBeforeItWasHandedOver)
{
	const std::vector<frontends::ScriptedKey> keys{{machine::KeyPress{Space}, 0},
		{machine::KeyPress{Space}, machine::frame_start(10) - 1}, {machine::KeyPress{X}, machine::frame_start(10)},
		{machine::KeyPress{X}, machine::frame_start(11)}};
	EXPECT_EQ(frontends::keys_before_frame(keys, 0).size(), 1u);
	EXPECT_EQ(frontends::keys_before_frame(keys, 10).size(), 2u);
	EXPECT_EQ(frontends::keys_before_frame(keys, 11).size(), 3u);
	EXPECT_EQ(frontends::keys_before_frame(keys, 12).size(), 4u);
}

} // namespace
