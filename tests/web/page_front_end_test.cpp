#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "frontends/picture/flash.h"
#include "frontends/web/keymap.h"
#include "frontends/web/page_front_end.h"
#include "platform/pc.h"
#include "show/main.h"

namespace web {
namespace {

PageInput key(const char* code, const char* key_name, std::uint8_t modifiers = 0)
{
	return PageInput{PageInput::Kind::Key, code, key_name, modifiers};
}

PageInput resume()
{
	return PageInput{PageInput::Kind::Resume, "", "", 0};
}

PageInput command(PageInput::Kind kind, std::uint64_t frame = 0)
{
	return PageInput{kind, "", "", 0, frame};
}

struct Shown {
	std::uint64_t number;
	machine::Ticks time;
	bool changed;
	bool graphics;
	bool waiting;
	int width;
	std::int64_t clock_ns;
	std::vector<std::uint8_t> rgba; // only when changed
	std::string text;
};

// A page with a clock of its own: a sleep moves the clock to the time asked for (the page's
// next animation frame comes exactly then), waiting for input takes the next of the inputs
// that come during a pause ten seconds later, and keys arrive after chosen frames.
class FakePage : public Page {
public:
	std::int64_t clock_ns = 5'000'000'000;
	std::vector<std::int64_t> sleeps;
	std::map<std::uint64_t, std::vector<PageInput>> after_frame;
	std::deque<PageInput> during_pause;
	std::vector<Shown> shown;
	std::vector<std::uint64_t> paused_at;
	std::vector<int> speeds;
	std::string console_text;

	std::int64_t now_ns() override { return clock_ns; }

	void sleep_until(std::int64_t t_ns) override
	{
		sleeps.push_back(t_ns);
		clock_ns = std::max(clock_ns, t_ns);
	}

	void wait_for_input() override
	{
		if (!queued_.empty()) {
			return;
		}
		clock_ns += 10'000'000'000;
		if (during_pause.empty()) {
			ADD_FAILURE() << "the front end waits for input that never comes";
			queued_.push_back(resume());
			return;
		}
		queued_.push_back(during_pause.front());
		during_pause.pop_front();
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
		Shown s{picture.number, picture.time, picture.changed, picture.graphics, picture.waiting_for_key, picture.width,
			clock_ns, {}, std::string(picture.text)};
		if (picture.changed) {
			s.rgba.assign(picture.rgba, picture.rgba + picture.width * picture.height * 4);
			on_screen = s.rgba;
		}
		shown.push_back(std::move(s));
		if (const auto busy = busy_after.find(picture.number); busy != busy_after.end()) {
			clock_ns += busy->second;
		}
		if (const auto arriving = after_frame.find(picture.number); arriving != after_frame.end()) {
			queued_.insert(queued_.end(), arriving->second.begin(), arriving->second.end());
		}
	}

	void console(std::string_view bytes) override { console_text.append(bytes); }

	void paused(bool on) override
	{
		if (on) {
			paused_at.push_back(shown.back().number);
		}
	}

	void speed(int times) override { speeds.push_back(times); }

	void rate(int quarters) override { rates.push_back(quarters); }
	std::vector<int> rates;

	// The page's clock jumps on by this much after the frame: the host was busy.
	std::map<std::uint64_t, std::int64_t> busy_after;
	void behind(bool on) override { behinds.push_back({on, shown.back().number}); }
	std::vector<std::pair<bool, std::uint64_t>> behinds;

	void key_typed(const machine::KeyPress& key, machine::Ticks at, std::uint64_t, bool scripted) override
	{
		if (!scripted) {
			typed.push_back({key, at});
		}
	}

	void screenshot(std::string_view png, machine::Ticks time) override
	{
		screenshots.push_back({std::string(png), time, on_screen});
	}

	std::vector<frontends::ScriptedKey> typed;
	// The picture the page shows: the last one handed over changed.
	std::vector<std::uint8_t> on_screen;
	struct Screenshot {
		std::string png;
		machine::Ticks time;
		std::vector<std::uint8_t> on_screen;
	};
	std::vector<Screenshot> screenshots;

	// The frames handed over after the page's clock passed t without a sleep before them.
	int frames_without_sleep_after(std::int64_t t) const
	{
		int count = 0;
		std::int64_t last = 0;
		for (const Shown& s : shown) {
			if (s.clock_ns > t && s.clock_ns == last) {
				++count;
			}
			last = s.clock_ns;
		}
		return count;
	}

private:
	std::deque<PageInput> queued_;
};

std::vector<int> codes;

void write_text(const char* text)
{
	pc::dos_write(text, static_cast<std::uint16_t>(std::char_traits<char>::length(text)));
}

// Reads keys until 'x' and returns it; every code read is kept.
int read_until_x()
{
	for (;;) {
		const int code = pc::dos_read_key();
		codes.push_back(code);
		if (code == 'x') {
			return code;
		}
	}
}

int greet_then_read_until_x()
{
	write_text("Hi");
	return read_until_x();
}

void wait_retrace()
{
	while ((pc::port_in(0x3DA) & 0x08) != 0) {
	}
	while ((pc::port_in(0x3DA) & 0x08) == 0) {
	}
}

// Mode 13h, a register a frame stepped on by the frames and the keys, five frames without a
// look at the keyboard, then a key test every frame until an 'x'.
int cycle_until_x()
{
	pc::bios_video(0x0013);
	for (int i = 0; i < 320 * 200; i += 7) {
		pc::video_memory()[i] = 1;
	}
	int level = 0;
	for (int frame = 0;; ++frame) {
		wait_retrace();
		if (frame >= 5 && pc::dos_key_waiting()) {
			const int code = pc::dos_read_key();
			codes.push_back(code);
			if (code == 'x') {
				return code;
			}
			level += 17;
		}
		++level;
		pc::port_out(0x3C8, 1);
		for (const int c : {level % 64, (level / 64) % 64, 20}) {
			pc::port_out(0x3C9, static_cast<std::uint8_t>(c));
		}
	}
}

Options interactive()
{
	Options options;
	return options;
}

Options parsed(bool has_keys, std::string_view keys, std::string_view pauses)
{
	auto result = parse_options(has_keys, keys, pauses);
	if (const auto* error = std::get_if<std::string>(&result)) {
		ADD_FAILURE() << *error;
		return {};
	}
	return std::get<Options>(result);
}

std::int64_t ns_between(std::uint64_t first_frame, std::uint64_t frame)
{
	const machine::Ticks ticks = machine::frame_start(frame) - machine::frame_start(first_frame);
	return static_cast<std::int64_t>(ticks * 1'000'000'000 / machine::TicksPerSecond);
}

TEST(WebFrontEnd, FramesComeAtTheirMomentOnThePagesClockWithoutDrift)
{
	codes.clear();
	FakePage page;
	page.after_frame[700] = {key("KeyX", "x")};
	const Options options = interactive();
	const machine::RunResult result = run(options, page, read_until_x);

	EXPECT_EQ(result.status, 'x');
	ASSERT_EQ(page.shown.size(), 702u);
	for (std::size_t i = 0; i < page.shown.size(); ++i) {
		ASSERT_EQ(page.shown[i].number, i) << "every frame is handed over, in order";
	}
	// The first frame anchors the schedule; each later one is slept for until its moment, ten
	// seconds of emulated time later still to the nanosecond.
	const std::int64_t start = page.shown[0].clock_ns;
	ASSERT_EQ(page.sleeps.size(), 701u);
	for (std::uint64_t n = 1; n < 702; n += 100) {
		SCOPED_TRACE(n);
		EXPECT_NEAR(static_cast<double>(page.sleeps[n - 1]), static_cast<double>(start + ns_between(0, n)), 1.0);
	}
}

TEST(WebFrontEnd, TheTextScreenIsDrawnAgainOnlyWhenTheCursorBlinks)
{
	codes.clear();
	FakePage page;
	page.after_frame[70] = {key("KeyX", "x")};
	const Options options = interactive();
	run(options, page, greet_then_read_until_x);

	// The cursor after "Hi", on its cell's lines 13 and 14: the text screen's grey, or the
	// background, 16 frames each.
	const auto cursor_pixel = [](const Shown& s) {
		const std::size_t at = (14 * 720 + 2 * 9) * 4;
		return std::vector<std::uint8_t>(s.rgba.begin() + static_cast<std::ptrdiff_t>(at),
			s.rgba.begin() + static_cast<std::ptrdiff_t>(at + 4));
	};
	const std::vector<std::uint8_t> grey = {0xAA, 0xAA, 0xAA, 0xFF};
	const std::vector<std::uint8_t> black = {0, 0, 0, 0xFF};
	for (const Shown& s : page.shown) {
		SCOPED_TRACE(s.number);
		EXPECT_FALSE(s.graphics);
		EXPECT_EQ(s.width, 720);
		// "Hi" was written as the beam drew the first scanline: frame 0 shows it from there,
		// frame 1 whole.
		EXPECT_EQ(s.changed, s.number % 16 == 0 || s.number == 1);
		if (s.changed) {
			EXPECT_EQ(cursor_pixel(s), (s.number / 16) % 2 == 0 ? grey : black);
		}
	}
}

TEST(WebFrontEnd, GraphicsPicturesCarryTheDacsColours)
{
	codes.clear();
	FakePage page;
	page.after_frame[3] = {key("KeyX", "x")};
	const Options options = interactive();
	run(options, page, [] {
		pc::bios_video(0x0013);
		pc::video_memory()[321] = 5;
		pc::port_out(0x3C8, 5);
		for (const int level : {63, 0, 32}) {
			pc::port_out(0x3C9, static_cast<std::uint8_t>(level));
		}
		return read_until_x();
	});
	// All of it happened while the beam drew the first scanline of the first frame: the mode
	// set blanked that frame, still of the text mode, from its first dot; the next shows the
	// pixel, red, green, blue, opaque, in one set of colours.
	const Shown& first = page.shown[0];
	ASSERT_FALSE(first.graphics);
	ASSERT_EQ(first.width, 720);
	for (std::size_t i = 0; i < first.rgba.size(); i += 4) {
		ASSERT_EQ((std::vector<std::uint8_t>(first.rgba.begin() + static_cast<std::ptrdiff_t>(i),
					  first.rgba.begin() + static_cast<std::ptrdiff_t>(i + 4))),
			(std::vector<std::uint8_t>{0, 0, 0, 255}));
	}
	ASSERT_GT(page.shown.size(), 2u);
	const Shown& second = page.shown[1];
	ASSERT_TRUE(second.graphics);
	EXPECT_EQ(second.width, 320);
	ASSERT_EQ(second.rgba.size(), 320u * 200 * 4) << "one set of colours";
	const std::uint8_t* pixel = second.rgba.data() + (320 + 1) * 4;
	EXPECT_EQ((std::vector<std::uint8_t>(pixel, pixel + 4)), (std::vector<std::uint8_t>{255, 0, 130, 255}));
	EXPECT_EQ((std::vector<std::uint8_t>(second.rgba.begin(), second.rgba.begin() + 4)),
		(std::vector<std::uint8_t>{0, 0, 0, 255}));
	for (std::size_t i = 2; i < page.shown.size(); ++i) {
		EXPECT_FALSE(page.shown[i].changed) << "frame " << i << " shows the same picture";
	}
}

TEST(WebFrontEnd, KeysFromThePageReachTheProgramAsTheBiosStoresThem)
{
	codes.clear();
	FakePage page;
	page.after_frame[3] = {key("ShiftLeft", "Shift", ModShift), key("ArrowUp", "ArrowUp"), key("KeyA", "A", ModShift)};
	page.after_frame[9] = {key("F1", "F1"), key("KeyX", "x")};
	const Options options = interactive();
	const machine::RunResult result = run(options, page, read_until_x);
	EXPECT_EQ(codes, (std::vector<int>{0, 0x48, 'A', 0, 0x3B, 'x'}));
	EXPECT_EQ(result.status, 'x');
}

TEST(WebFrontEnd, CtrlCEndsTheProgramAsDosDoes)
{
	codes.clear();
	FakePage page;
	page.after_frame[2] = {key("KeyC", "c", ModCtrl)};
	const Options options = interactive();
	const machine::RunResult result = run(options, page, read_until_x);
	EXPECT_EQ(result.reason, machine::EndReason::Break);
	EXPECT_EQ(result.status, 130);
	EXPECT_EQ(page.console_text, "^C\r\n");
	EXPECT_TRUE(codes.empty());
}

// Mode 13h, the whole screen black and white by turns at every frame, until an 'x'.
int flash_until_x()
{
	pc::bios_video(0x0013);
	for (int frame = 0;; ++frame) {
		wait_retrace();
		if (pc::dos_key_waiting() && pc::dos_read_key() == 'x') {
			return 'x';
		}
		const std::uint8_t level = (frame % 2) != 0 ? 63 : 0;
		pc::port_out(0x3C8, 0);
		for (int c = 0; c < 3; ++c) {
			pc::port_out(0x3C9, level);
		}
	}
}

// The flashes a second of the pictures the page presented (a frame not changed shows the one
// before it), at the page's clock.
double presented_flash_rate(const FakePage& page, std::uint64_t from, std::uint64_t to)
{
	frontends::FlashCounter counter;
	std::vector<std::uint32_t> pixels;
	int width = 0;
	for (const Shown& s : page.shown) {
		if (s.changed) {
			width = s.width;
			pixels.resize(s.rgba.size() / 4);
			for (std::size_t i = 0; i < pixels.size(); ++i) {
				pixels[i] = (std::uint32_t{s.rgba[i * 4]} << 16) | (std::uint32_t{s.rgba[i * 4 + 1]} << 8) | s.rgba[i * 4 + 2];
			}
		}
		if (s.number >= from && s.number < to && width > 0) {
			const int height = static_cast<int>(pixels.size()) / width;
			counter.add(frontends::flash_sample(pixels.data(), width, height), static_cast<double>(s.clock_ns) / 1e9);
		}
	}
	return counter.general_rate();
}

TEST(WebFrontEnd, FastForwardPresentsNoPictureThatFlashesTooOftenYetHandsOverEveryFrame)
{
	FakePage page;
	page.after_frame[100] = {key("ScrollLock", "ScrollLock")};
	page.after_frame[700] = {key("ScrollLock", "ScrollLock")};
	page.after_frame[800] = {key("KeyX", "x")};
	const Options options = interactive();
	run(options, page, flash_until_x);

	// Every frame reaches the page, in order, whatever is presented: the keys the page types
	// after a frame's number come when they always did.
	ASSERT_GT(page.shown.size(), 800U);
	for (std::size_t i = 0; i < page.shown.size(); ++i) {
		ASSERT_EQ(page.shown[i].number, i);
	}
	const double normal = presented_flash_rate(page, 20, 100);
	const double fast = presented_flash_rate(page, 101, 700);
	EXPECT_GT(normal, 3.0) << "at normal speed every picture is presented";
	EXPECT_LE(fast, 3.0);
	int presented = 0;
	for (std::uint64_t n = 101; n < 700; ++n) {
		presented += page.shown[n].changed ? 1 : 0;
	}
	EXPECT_GT(presented, 5) << "fast forward still presents pictures";
	std::printf("presented flashes a second: %.1f normal, %.1f fast forward (%d of 599 pictures)\n", normal, fast,
		presented);
	EXPECT_TRUE(page.shown[750].changed || page.shown[751].changed) << "back at normal speed every picture shows";
}

TEST(WebFrontEnd, PauseKeyHoldsThePcUntilTheNextKeyWhichThePauseKeeps)
{
	codes.clear();
	FakePage page;
	page.after_frame[5] = {key("Pause", "Pause")};
	page.during_pause = {key("ShiftLeft", "Shift", ModShift), key("KeyQ", "q")};
	page.after_frame[20] = {key("ScrollLock", "ScrollLock")};
	page.after_frame[40] = {key("KeyX", "x")};
	const Options options = interactive();
	run(options, page, read_until_x);

	EXPECT_EQ(page.paused_at, (std::vector<std::uint64_t>{6}));
	EXPECT_EQ(codes, (std::vector<int>{'x'})) << "neither the Shift nor the q reached the PC";
	// Twenty seconds passed in the pause; the schedule starts afresh rather than racing.
	EXPECT_LE(page.frames_without_sleep_after(page.shown[6].clock_ns), 1);
	// Fast forward: frames come four times as often on the page's clock.
	EXPECT_EQ(page.speeds, (std::vector<int>{FastForwardTimes}));
	const std::int64_t fast = page.shown[35].clock_ns - page.shown[25].clock_ns;
	EXPECT_NEAR(static_cast<double>(fast), static_cast<double>(ns_between(25, 35) / FastForwardTimes), 2.0);
}

TEST(WebFrontEnd, TheSpeedChosenRunsThePcFromAQuarterToFourTimesRealTime)
{
	codes.clear();
	FakePage page;
	page.after_frame[10] = {command(PageInput::Kind::Speed, 1)};
	page.after_frame[20] = {command(PageInput::Kind::Speed, 8)};
	// Fast forward over the speed chosen, and off again back to it; out of range is clamped.
	page.after_frame[30] = {key("ScrollLock", "ScrollLock")};
	page.after_frame[40] = {key("ScrollLock", "ScrollLock")};
	page.after_frame[50] = {command(PageInput::Kind::Speed, 99)};
	page.after_frame[60] = {command(PageInput::Kind::Speed, 0)};
	page.after_frame[70] = {command(PageInput::Kind::Speed, 4), key("KeyX", "x")};
	const Options options = interactive();
	run(options, page, read_until_x);

	EXPECT_EQ(page.rates, (std::vector<int>{1, 8, 16, 8, 16, 1, 4}));
	const struct {
		std::uint64_t from;
		double quarters;
	} spans[] = {{2, 4}, {12, 1}, {22, 8}, {32, 16}, {42, 8}, {52, 16}, {62, 1}};
	for (const auto& span : spans) {
		const std::int64_t real = page.shown[span.from + 8].clock_ns - page.shown[span.from].clock_ns;
		EXPECT_NEAR(static_cast<double>(real), static_cast<double>(ns_between(span.from, span.from + 8)) * 4 / span.quarters,
			2.0)
			<< "from frame " << span.from;
	}
}

TEST(WebFrontEnd, APcBehindRealTimeIsSaidUntilItKeepsUpForASecond)
{
	codes.clear();
	FakePage page;
	// Frames three late, then time lost and given up, then a frame less than one late.
	page.busy_after[10] = 45'000'000;
	page.busy_after[200] = 2'000'000'000;
	page.busy_after[400] = 10'000'000;
	page.after_frame[500] = {key("KeyX", "x")};
	const Options options = interactive();
	run(options, page, read_until_x);

	// Said at the frame after the busy one (the notice follows the frame named); cleared a
	// second after the last late frame: frames 11 to 13 come late as the pacer catches up,
	// frame 201 after the time given up.
	const std::vector<std::pair<bool, std::uint64_t>> expected{{true, 10}, {false, 82}, {true, 200}, {false, 271}};
	EXPECT_EQ(page.behinds, expected);
}

TEST(WebFrontEnd, AScriptedRunTypesTheScriptAloneAndEndsWithIt)
{
	codes.clear();
	FakePage page;
	page.after_frame[1] = {key("KeyZ", "z")};
	const Options options = parsed(true, "a@0.1 Up@0.2", "");
	const machine::RunResult result = run(options, page, read_until_x);
	EXPECT_EQ(codes, (std::vector<int>{'a', 0, 0x48})) << "the keyboard's z is not typed";
	EXPECT_EQ(result.reason, machine::EndReason::NoMoreKeys);
	EXPECT_EQ(result.status, 3);
}

TEST(WebFrontEnd, PausesAtTheFramesShownAtThePauseTimesUntilResumed)
{
	codes.clear();
	FakePage page;
	page.during_pause = {resume(), key("KeyB", "b"), resume()};
	const Options options = parsed(true, "x@1.5", "1.2, 0 0.5 0.5");
	const machine::RunResult result = run(options, page, read_until_x);

	EXPECT_EQ(result.status, 'x');
	// The frame shown at T is the last one composed at or before T: frame 0 until the second
	// starts, 14.27 ms later.
	const auto shown_at = [](double seconds) {
		const auto t = static_cast<machine::Ticks>(seconds * static_cast<double>(machine::TicksPerSecond));
		return (t - machine::FirstFrameAt) / machine::TicksPerFrame;
	};
	EXPECT_EQ(page.paused_at, (std::vector<std::uint64_t>{0, shown_at(0.5), shown_at(1.2)}));
	EXPECT_EQ(codes, (std::vector<int>{'x'}));
}

TEST(WebFrontEnd, AddressParametersAreCheckedBeforeTheRun)
{
	struct BadCase {
		const char* keys;
		const char* pauses;
		const char* says;
	};
	const BadCase bad_cases[] = {
		{"Enter@1 Foo@2", "", "Foo@2"},
		{"Enter", "", "Enter"},
		{"Enter@1", "4,x", "'x'"},
		{"", "-1", "'-1'"},
		{"\x1b[2J@1", "", "'\\x1b[2J@1'"},
		{"", "4,\x1b[2J", "'\\x1b[2J'"},
		{"", "007.5,\x07", "'\\x07'"},
	};
	for (const auto& c : bad_cases) {
		SCOPED_TRACE(c.keys);
		SCOPED_TRACE(c.pauses);
		const auto result = parse_options(true, c.keys, c.pauses);
		ASSERT_TRUE(std::holds_alternative<std::string>(result));
		EXPECT_NE(std::get<std::string>(result).find(c.says), std::string::npos) << std::get<std::string>(result);
	}
	// The key script and the pause list are bounded alike: 500,000 items of either are one
	// message, not a module out of memory; the longest list taken still parses.
	std::string pauses;
	for (int i = 0; i < 500'000; ++i) {
		pauses += "1,";
	}
	for (const auto& [keys, list, says] : {std::tuple{std::string(), pauses, "the pause list is 1000000 characters"},
			 std::tuple{pauses, std::string(), "the key script is 1000000 characters"}}) {
		const auto result = parse_options(true, keys, list);
		ASSERT_TRUE(std::holds_alternative<std::string>(result));
		EXPECT_EQ(std::get<std::string>(result), std::string(says) + " long: the page takes at most 65536");
	}
	EXPECT_EQ(parsed(false, "", pauses.substr(0, MaxListLength)).pauses.size(), MaxListLength / 2);
	// A key script of exactly the longest length is taken, one character more is not.
	std::string longest_keys;
	while (longest_keys.size() + 4 + 8 <= MaxListLength) {
		longest_keys += "a@1 ";
	}
	longest_keys += "Enter@10";
	ASSERT_EQ(longest_keys.size(), MaxListLength);
	EXPECT_EQ(parsed(true, longest_keys, "").keys.size(), MaxListLength / 4 - 1);
	EXPECT_TRUE(std::holds_alternative<std::string>(parse_options(true, longest_keys + " ", "")));
	const Options options = parsed(true, "Enter@2,Space@6.5", "4 8.25");
	EXPECT_TRUE(options.scripted);
	ASSERT_EQ(options.keys.size(), 2u);
	EXPECT_EQ(options.keys[1].at, machine::TicksPerSecond * 13 / 2);
	EXPECT_EQ(options.pauses, (std::vector<machine::Ticks>{4 * machine::TicksPerSecond, machine::TicksPerSecond * 33 / 4}));
	EXPECT_FALSE(parsed(false, "", "").scripted);

	// The emulated PC's own parameters, as the command line's options take them.
	Options pc;
	EXPECT_EQ(apply_machine_options("frame", "10", pc), "");
	EXPECT_EQ(pc.machine.dac_timing, machine::DacTiming::Frame);
	EXPECT_EQ(pc.machine.io_ticks, (10 * machine::TicksPerSecond + 500'000) / 1'000'000);
	EXPECT_NE(apply_machine_options("sometimes", "", pc).find("'sometimes'"), std::string::npos);
	EXPECT_NE(apply_machine_options("", "0", pc).find("'0'"), std::string::npos);
	EXPECT_NE(apply_machine_options("", "fast", pc).find("'fast'"), std::string::npos);
}

} // namespace
} // namespace web

namespace web {
namespace {

// Mode 13h in one colour, changed half way down the picture of each of four frames: the beam
// shows the frame torn there, the frame timing whole in one colour or the other.
int change_colour_mid_frame()
{
	pc::bios_video(0x0013);
	for (int i = 0; i < 320 * 200; ++i) {
		pc::video_memory()[i] = 1;
	}
	for (int frame = 0; frame < 4; ++frame) {
		wait_retrace();
		// Past the vertical sync and about half the picture: some 2,000 port reads.
		for (int i = 0; i < 2'000; ++i) {
			pc::port_in(0x3DA);
		}
		pc::port_out(0x3C8, 1);
		for (const int c : {frame * 15, 63 - frame * 15, 30}) {
			pc::port_out(0x3C9, static_cast<std::uint8_t>(c));
		}
	}
	wait_retrace();
	return 0;
}

TEST(WebFrontEnd, TheAddresssDacTimingIsTheOneTheMachineRunsWith)
{
	struct Case {
		const char* dac_timing;
		machine::DacTiming before;
		bool torn;
	};
	const Case cases[] = {
		{"", machine::DacTiming::Beam, true},
		{"beam", machine::DacTiming::Frame, true},
		{"frame", machine::DacTiming::Beam, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.dac_timing);
		Options options = interactive();
		options.machine.dac_timing = c.before;
		ASSERT_EQ(apply_machine_options(c.dac_timing, "", options), "");
		FakePage page;
		run(options, page, change_colour_mid_frame);
		std::size_t torn = 0;
		std::size_t graphics = 0;
		for (const Shown& shown : page.shown) {
			if (!shown.changed || !shown.graphics) {
				continue;
			}
			++graphics;
			std::set<std::uint32_t> colours;
			for (std::size_t i = 0; i + 3 < shown.rgba.size(); i += 4) {
				colours.insert(static_cast<std::uint32_t>(shown.rgba[i] << 16 | shown.rgba[i + 1] << 8 | shown.rgba[i + 2]));
			}
			EXPECT_LE(colours.size(), 2u);
			if (colours.size() == 2) {
				++torn;
			}
		}
		EXPECT_GE(graphics, 4u);
		EXPECT_EQ(torn, c.torn ? 4u : 0u);
	}
}

TEST(WebFrontEnd, AFrameGoneToFromPowerOnIsTheFrameShownLive)
{
	codes.clear();
	FakePage live;
	live.after_frame[10] = {key("KeyA", "a")};
	live.after_frame[30] = {key("KeyB", "b")};
	live.after_frame[60] = {key("KeyX", "x")};
	const Options options = interactive();
	run(options, live, cycle_until_x);
	ASSERT_EQ(live.typed.size(), 3u);
	const std::vector<int> live_codes = codes;

	// Again from power-on with the keys as they were typed, to frame 45: nothing is shown
	// before it, and it is paused at; from there on the frames are the live ones.
	// Frame by frame from there (going on would drop the keys typed after frame 45).
	codes.clear();
	FakePage again;
	again.during_pause.assign(40, command(PageInput::Kind::Step));
	Options going_back = interactive();
	going_back.replay = live.typed;
	going_back.go_to = 45;
	run(going_back, again, cycle_until_x);
	ASSERT_FALSE(again.shown.empty());
	EXPECT_EQ(again.shown.front().number, 45u);
	ASSERT_FALSE(again.paused_at.empty());
	EXPECT_EQ(again.paused_at.front(), 45u);
	EXPECT_EQ(codes, live_codes);
	ASSERT_EQ(again.shown.back().number, live.shown.back().number);
	for (const Shown& s : again.shown) {
		SCOPED_TRACE(s.number);
		const Shown& first_time = live.shown[s.number];
		EXPECT_EQ(s.time, first_time.time);
		if (s.changed) {
			// The register steps every frame: each is drawn anew, and so was the live one.
			ASSERT_TRUE(first_time.changed);
			EXPECT_EQ(s.rgba, first_time.rgba);
		}
	}
}

// Going back in the page's run takes the run up from a checkpoint of it: each frame reached so,
// back across the opening screen, the key typed on it and the mode set, the fade-in and a
// second key, is byte for byte the frame a run from power-on with the same keys reaches
// (the screenshot's PNG: the frame's exact picture and time), and the page shows the same
// picture for it.
TEST(WebFrontEnd, AFrameReachedFromACheckpointIsTheFrameOfARunFromPowerOn)
{
	// Enter on the opening screen as frame 100 is on screen, Space in the fade-in, paused at
	// frame 801; then back, each target before the last, and at the end forward again from
	// frame 1, over both keys typed again.
	const std::vector<std::uint64_t> targets{
		799, 560, 421, 420, 300, 281, 141, 140, 139, 110, 103, 102, 101, 99, 60, 1, 110, 450};
	FakePage live;
	live.after_frame[100] = {key("Enter", "Enter")};
	live.after_frame[419] = {key("Space", " ")};
	live.after_frame[800] = {key("Pause", "Pause")};
	for (const std::uint64_t target : targets) {
		live.during_pause.push_back(command(PageInput::Kind::Advance, target));
		live.during_pause.push_back(command(PageInput::Kind::Screenshot));
	}
	// On past the furthest frame, through both keys again, and ended.
	live.during_pause.push_back(command(PageInput::Kind::Advance, 900));
	live.during_pause.push_back(resume());
	live.after_frame[902] = {key("KeyC", "c", ModCtrl)};
	const machine::RunResult result = run(interactive(), live, show::main);
	EXPECT_EQ(result.reason, machine::EndReason::Break);
	ASSERT_EQ(live.typed.size(), 3u);
	ASSERT_EQ(live.screenshots.size(), targets.size());
	EXPECT_EQ(live.paused_at.size(), targets.size() + 2);
	EXPECT_GT(live.paused_at.back(), 800u);

	for (std::size_t i = 0; i < targets.size(); ++i) {
		SCOPED_TRACE(targets[i]);
		FakePage fresh;
		Options from_power_on = interactive();
		from_power_on.replay = {live.typed.begin(), live.typed.end() - 1};
		from_power_on.go_to = targets[i];
		fresh.during_pause = {command(PageInput::Kind::Screenshot), resume()};
		fresh.after_frame[targets[i] + 1] = {key("KeyC", "c", ModCtrl)};
		run(from_power_on, fresh, show::main);
		ASSERT_EQ(fresh.screenshots.size(), 1u);
		EXPECT_EQ(live.screenshots[i].time, machine::frame_start(targets[i]));
		EXPECT_EQ(live.screenshots[i].time, fresh.screenshots[0].time);
		EXPECT_TRUE(live.screenshots[i].png == fresh.screenshots[0].png) << "the frame's PNG differs";
		EXPECT_TRUE(live.screenshots[i].on_screen == fresh.screenshots[0].on_screen) << "the page shows another picture";
	}
}

// The text the page tells screen readers is that of the frame it shows: going back from the
// graphics over the mode set to the opening screen, from a checkpoint, it is the opening
// screen's text again, and on the graphics screen there is none.
TEST(WebFrontEnd, APictureCarriesTheTextOfItsScreen)
{
	const std::string opening = "Hi there and welcome to this decidedly belated VGA programming tutorial\n"
								"This tutorial concerns it's self with the VGA palette.\n"
								"\n"
								"This program illustrates several palette manipulations.\n"
								"Have fun......\n";
	FakePage page;
	page.after_frame[200] = {key("Enter", "Enter")};
	page.after_frame[400] = {key("Pause", "Pause")};
	// Back across the mode set to a frame a checkpoint of this run reaches; on from there, the
	// same keys come again.
	page.during_pause = {command(PageInput::Kind::Advance, 150), resume(), resume()};
	page.after_frame[450] = {key("KeyC", "c", ModCtrl)};
	const machine::RunResult result = run(interactive(), page, show::main);
	EXPECT_EQ(result.reason, machine::EndReason::Break);
	ASSERT_EQ(page.paused_at, (std::vector<std::uint64_t>{401, 150, 401}));
	bool graphics = false;
	for (const Shown& s : page.shown) {
		SCOPED_TRACE(s.number);
		graphics = graphics || s.graphics;
		if (s.graphics) {
			EXPECT_EQ(s.text, "");
		} else if (s.number >= 60) { // once the opening text is written
			EXPECT_EQ(s.text, opening);
		}
	}
	EXPECT_TRUE(graphics);
	// The frame gone back to, the first after the pause in the graphics.
	const auto paused = std::find_if(page.shown.begin(), page.shown.end(), [](const Shown& s) {
		return s.number == 401;
	});
	const auto back = std::find_if(paused, page.shown.end(), [](const Shown& s) {
		return s.number == 150;
	});
	ASSERT_NE(back, page.shown.end());
	EXPECT_TRUE(back->changed) << "the opening screen is presented again";
	EXPECT_FALSE(back->graphics);
	EXPECT_EQ(back->text, opening);
}

// Once the run has ended the page keeps it: a step back takes it up again from a checkpoint,
// pauses at the frame (the frame of a run from power-on, byte for byte), and going on from
// there the run ends again as it did the first time.
TEST(WebFrontEnd, AfterTheEndAFrameIsReachedFromACheckpointOfTheRun)
{
	const Options options = parsed(true, "Enter@1 Space@3 Space@5 x@8", "");
	FakePage page;
	PageRun kept(options, page, show::main);
	const machine::RunResult first = kept.run();
	ASSERT_EQ(first.reason, machine::EndReason::Returned);
	const std::uint64_t last = page.shown.back().number;
	EXPECT_FALSE(kept.can_go_back(0)) << "no checkpoint precedes frame 0";

	for (const std::uint64_t target : {last - 1, std::uint64_t{300}, std::uint64_t{71}, std::uint64_t{1}}) {
		SCOPED_TRACE(target);
		ASSERT_TRUE(kept.can_go_back(target));
		page.screenshots.clear();
		page.during_pause = {command(PageInput::Kind::Screenshot), resume()};
		const machine::RunResult again = kept.go_back(target);
		EXPECT_EQ(again.status, first.status);
		EXPECT_EQ(again.time, first.time);
		EXPECT_EQ(page.shown.back().number, last);

		FakePage fresh;
		Options from_power_on = options;
		from_power_on.go_to = target;
		fresh.during_pause = {command(PageInput::Kind::Screenshot), resume()};
		run(from_power_on, fresh, show::main);
		ASSERT_EQ(page.screenshots.size(), 1u);
		ASSERT_EQ(fresh.screenshots.size(), 1u);
		EXPECT_EQ(page.screenshots[0].time, machine::frame_start(target));
		EXPECT_TRUE(page.screenshots[0].png == fresh.screenshots[0].png) << "the frame's PNG differs";
	}
}

TEST(WebFrontEnd, WhilePausedPrintScreenSavesScrollLockSpeedsUpAndPauseAgainGoesOn)
{
	codes.clear();
	FakePage page;
	page.after_frame[5] = {key("Pause", "Pause")};
	page.during_pause = {key("PrintScreen", "PrintScreen"), key("ScrollLock", "ScrollLock"),
		command(PageInput::Kind::Screenshot), key("Pause", "Pause")};
	page.after_frame[20] = {key("KeyX", "x")};
	run(interactive(), page, cycle_until_x);

	EXPECT_EQ(page.paused_at, (std::vector<std::uint64_t>{6}));
	EXPECT_EQ(page.speeds, (std::vector<int>{FastForwardTimes}));
	EXPECT_EQ(codes, (std::vector<int>{'x'})) << "no host key reached the PC";
	// Both screenshots are of the frame on the page when paused, with its time.
	ASSERT_EQ(page.screenshots.size(), 2u);
	for (const auto& shot : page.screenshots) {
		EXPECT_EQ(shot.time, machine::frame_start(6));
		EXPECT_EQ(shot.png.substr(1, 3), "PNG");
		EXPECT_NE(shot.png.find("Emulated seconds"), std::string::npos);
	}
	EXPECT_EQ(page.screenshots[0].png, page.screenshots[1].png);
}

TEST(WebFrontEnd, OneFrameOnAndOnToAFrameShowNothingBetweenAndPauseAgain)
{
	codes.clear();
	FakePage page;
	page.after_frame[5] = {key("Pause", "Pause")};
	page.during_pause = {command(PageInput::Kind::Step), command(PageInput::Kind::Advance, 40), resume()};
	page.after_frame[50] = {key("KeyX", "x")};
	run(interactive(), page, cycle_until_x);

	EXPECT_EQ(page.paused_at, (std::vector<std::uint64_t>{6, 7, 40}));
	std::vector<std::uint64_t> numbers;
	for (const Shown& s : page.shown) {
		numbers.push_back(s.number);
	}
	ASSERT_GE(numbers.size(), 10u);
	EXPECT_EQ(std::vector<std::uint64_t>(numbers.begin(), numbers.begin() + 10),
		(std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6, 7, 40, 41}));
}

// Asked for while the run goes on (a click on the timeline), a later frame is run to as
// fast as it goes and paused at, not the frame on screen then.
TEST(WebFrontEnd, OnToAFrameWhileRunningPausesThere)
{
	codes.clear();
	FakePage page;
	page.after_frame[5] = {command(PageInput::Kind::Advance, 40)};
	page.during_pause = {resume()};
	page.after_frame[50] = {key("KeyX", "x")};
	run(interactive(), page, cycle_until_x);

	EXPECT_EQ(page.paused_at, (std::vector<std::uint64_t>{40}));
	ASSERT_GE(page.shown.size(), 9u);
	EXPECT_EQ(page.shown[6].number, 6u);
	EXPECT_EQ(page.shown[7].number, 40u);
}

TEST(WebFrontEnd, APictureSaysWhetherTheProgramWaitsForAKey)
{
	codes.clear();
	FakePage page;
	page.after_frame[12] = {key("KeyX", "x")};
	run(interactive(), page, cycle_until_x);
	// The first frames come before the program looks at the keyboard.
	ASSERT_GE(page.shown.size(), 12u);
	for (std::size_t i = 0; i < 12; ++i) {
		SCOPED_TRACE(i);
		EXPECT_EQ(page.shown[i].waiting, i >= 6);
	}

	// A key read that blocks waits too.
	FakePage reading;
	reading.after_frame[3] = {key("KeyX", "x")};
	run(interactive(), reading, read_until_x);
	EXPECT_TRUE(reading.shown[2].waiting);
}

} // namespace
} // namespace web

namespace web {
namespace {

TEST(WebFrontEnd, AfterTheEndTheTimeControlsStepFromTheLastFrame)
{
	// The run's phases stay with the frame on the page once it has ended, so the page's
	// buttons still go back from there.
	codes.clear();
	FakePage page;
	page.after_frame[30] = {key("KeyX", "x")};
	ShownFrame shown;
	run(interactive(), page, cycle_until_x, &shown);
	ASSERT_TRUE(shown.frame);
	const std::uint64_t last = shown.frame->frame().number;
	ASSERT_GT(last, 30u);
	ASSERT_GE(shown.phases.starts().size(), 2u);
	EXPECT_EQ(step_target_after_end(shown, frontends::HostCommand::FrameBack), last - 1);
	EXPECT_EQ(step_target_after_end(shown, frontends::HostCommand::SecondBack), 0u);
	EXPECT_EQ(step_target_after_end(shown, frontends::HostCommand::PhaseStart), shown.phases.start_of(last));
}

} // namespace
} // namespace web
