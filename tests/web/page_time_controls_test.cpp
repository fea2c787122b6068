// The time controls through the page's module: the cases every front end plays
// (session/time_control_cases.h), with the keys as the page's keyboard gives them. This page
// does what page.js does and nothing more: it feeds the keys, keeps the furthest frame shown,
// and runs a fresh instance from power-on when the module asks for one (going back to frame
// 0); every other frame the module reaches in its run, from a checkpoint.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <stdexcept>
#include <vector>

#include "frontends/session/key_script.h"
#include "frontends/web/keymap.h"
#include "frontends/web/page_front_end.h"
#include "show/main.h"
#include "../session/time_control_cases.h"

namespace web {
namespace {

using time_control_cases::Act;
using time_control_cases::Case;

// A key of the cases as the page's keyboard gives it.
PageInput page_key(std::uint16_t word, bool shifted)
{
	struct Named {
		std::uint16_t word;
		const char* code;
		const char* key;
		std::uint8_t modifiers;
	};
	static const Named names[] = {
		{time_control_cases::Left, "ArrowLeft", "ArrowLeft", 0},
		{time_control_cases::Right, "ArrowRight", "ArrowRight", 0},
		{time_control_cases::Home, "Home", "Home", 0},
		{time_control_cases::Space, "Space", " ", 0},
		{time_control_cases::Enter, "Enter", "Enter", 0},
		{time_control_cases::A, "KeyA", "a", 0},
		{time_control_cases::CtrlC, "KeyC", "c", ModCtrl},
	};
	for (const Named& n : names) {
		if (n.word == word) {
			return PageInput{PageInput::Kind::Key, n.code, n.key,
				static_cast<std::uint8_t>(n.modifiers | (shifted ? ModShift : 0))};
		}
	}
	ADD_FAILURE() << "no page key for " << std::hex << word;
	return {};
}

class CasePage : public Page {
public:
	explicit CasePage(const std::vector<Act>& acts) : acts_(acts.begin(), acts.end()) {}

	// What the module asked the page to run next, from power-on.
	struct Run {
		std::uint64_t go_to;
		std::vector<frontends::ScriptedKey> replay;
		bool resume; // going on: resumed as soon as it arrives
	};
	std::optional<Run> next;

	std::vector<std::uint64_t> landings;
	std::vector<bool> past;
	// The keys of the keyboard as the page keeps them, and the script's.
	std::vector<frontends::ScriptedKey> live_keys;
	std::vector<frontends::ScriptedKey> script_keys;

	bool done() const { return acts_.empty(); }

	// Goings back and goings on the module did in its run, and those to frame 0, which it
	// asks the page for.
	int taken_up = 0;
	int back_to_start = 0;

	void start(const Run& run)
	{
		next.reset();
		started_ = true;
		resume_on_arrival_ = run.resume;
		live_keys = run.replay;
		script_keys.clear();
	}

	std::int64_t now_ns() override { return clock_ns_; }
	void sleep_until(std::int64_t t_ns) override { clock_ns_ = std::max(clock_ns_, t_ns); }

	void wait_for_input() override
	{
		if (!queued_.empty() || next) {
			return;
		}
		if (resume_on_arrival_) {
			resume_on_arrival_ = false;
			queued_.push_back(PageInput{PageInput::Kind::Resume, "", "", 0});
			return;
		}
		if (acts_.empty() || (acts_.front().kind != Act::Kind::Press && acts_.front().kind != Act::Kind::Resume)) {
			throw std::runtime_error("paused with nothing to do");
		}
		const Act act = acts_.front();
		acts_.pop_front();
		queued_.push_back(act.kind == Act::Kind::Resume ? page_key_named("Pause") : page_key(act.word, act.shifted));
	}

	std::optional<PageInput> next_input() override
	{
		if (queued_.empty()) {
			return std::nullopt;
		}
		PageInput input = queued_.front();
		queued_.pop_front();
		return input;
	}

	void show(const Picture& picture) override
	{
		if (picture.number < shown_ && !started_) {
			++taken_up;
		}
		started_ = false;
		shown_ = picture.number;
		furthest_ = std::max(furthest_, picture.number);
		if (++shows_ > 20000) {
			throw std::runtime_error("the run never ends");
		}
		// What is done as the next frame is on screen is read at the next frame.
		if (!acts_.empty() && !paused_) {
			const Act& act = acts_.front();
			const bool due = act.kind == Act::Kind::TypeNext
				|| ((act.kind == Act::Kind::PauseAt || act.kind == Act::Kind::TypeAt) && act.frame == picture.number + 1);
			if (due) {
				queued_.push_back(
					act.kind == Act::Kind::PauseAt ? page_key_named("Pause") : page_key(act.word, act.shifted));
				acts_.pop_front();
			}
		}
	}

	void console(std::string_view) override {}

	void paused(bool on) override
	{
		paused_ = on;
		if (on && !resume_on_arrival_) {
			landings.push_back(shown_);
			past.push_back(shown_ < furthest_);
		}
	}

	void speed(int) override {}

	void key_typed(const machine::KeyPress& key, machine::Ticks at, std::uint64_t, bool scripted) override
	{
		(scripted ? script_keys : live_keys).push_back({key, at});
	}

	void go_back(std::uint64_t frame) override
	{
		back_to_start += frame == 0 ? 1 : 0;
		next = Run{frame, live_keys, false};
	}

	void go_on(std::uint64_t frame, std::span<const frontends::ScriptedKey> kept) override
	{
		furthest_ = frame;
		next = Run{frame, {kept.begin(), kept.end()}, true};
	}

	void keys_kept(std::uint64_t frame, std::span<const frontends::ScriptedKey> kept) override
	{
		furthest_ = frame;
		live_keys.assign(kept.begin(), kept.end());
		++taken_up;
	}

	void went_on(std::uint64_t frame) override { furthest_ = std::min(furthest_, frame); }

private:
	static PageInput page_key_named(const char* name) { return PageInput{PageInput::Kind::Key, name, name, 0}; }

	std::deque<Act> acts_;
	std::deque<PageInput> queued_;
	std::int64_t clock_ns_ = 1'000'000'000;
	std::uint64_t shown_ = 0;
	std::uint64_t furthest_ = 0;
	bool paused_ = false;
	bool resume_on_arrival_ = false;
	bool started_ = false;
	int shows_ = 0;
};

TEST(PageTimeControls, TheTimeControlsThroughKeys)
{
	for (const Case& c : time_control_cases::cases()) {
		SCOPED_TRACE(c.name);
		Options options;
		if (c.script != nullptr) {
			options = std::get<Options>(parse_options(true, c.script, ""));
		}
		CasePage page(c.acts);
		machine::RunResult result = run(options, page, show::main);
		int reruns = 0;
		while (page.next) {
			const CasePage::Run next = *page.next;
			page.start(next);
			Options again = options;
			again.replay = next.replay;
			again.go_to = next.go_to;
			result = run(again, page, show::main);
			++reruns;
		}
		EXPECT_TRUE(page.done());
		EXPECT_EQ(page.landings, c.landings);
		EXPECT_EQ(page.past, c.past);
		EXPECT_EQ(result.status, c.status);
		std::vector<frontends::ScriptedKey> keys = page.script_keys;
		keys.insert(keys.end(), page.live_keys.begin(), page.live_keys.end());
		std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
		std::vector<std::uint16_t> words;
		for (const frontends::ScriptedKey& k : keys) {
			words.push_back(k.key.word);
		}
		EXPECT_EQ(words, c.keys);
		EXPECT_EQ(reruns + page.taken_up, c.reruns);
		EXPECT_EQ(reruns, page.back_to_start);
	}
}

} // namespace
} // namespace web
