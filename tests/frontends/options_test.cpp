#include <gtest/gtest.h>

#include "app/options.h"

namespace app {
namespace {

ParseResult parse(std::initializer_list<std::string_view> arguments)
{
	return parse_options(std::vector<std::string_view>(arguments));
}

TEST(Options, HeadlessRunOptionsInBothForms)
{
	const ParseResult r = parse({"--headless", "--keys", "Enter@1", "--trace=t.jsonl", "--screenshot", "2.5:a.png",
		"--screenshot=3:dir/b:c.png", "--dump-vram", "v.bin", "--max-seconds", "30", "--io-us", "10",
		"--dac-timing=frame"});
	ASSERT_EQ(r.error, "");
	const Options& o = r.options;
	EXPECT_EQ(o.front_end, FrontEndChoice::Headless);
	ASSERT_EQ(o.headless.keys.size(), 1u);
	EXPECT_EQ(o.headless.trace_path, "t.jsonl");
	ASSERT_EQ(o.headless.screenshots.size(), 2u);
	EXPECT_EQ(o.headless.screenshots[0].at, 5 * machine::TicksPerSecond / 2);
	EXPECT_EQ(o.headless.screenshots[1].path, "dir/b:c.png") << "the first colon separates the time";
	EXPECT_EQ(o.headless.dump_vram_path, "v.bin");
	EXPECT_EQ(o.headless.max_time, 30 * machine::TicksPerSecond);
	EXPECT_EQ(o.headless.machine.io_ticks, 1259u) << "10 us to the nearest tick";
	EXPECT_EQ(o.headless.machine.dac_timing, machine::DacTiming::Frame);
	EXPECT_EQ(o.window.machine.dac_timing, machine::DacTiming::Frame);
	EXPECT_EQ(o.terminal.machine.dac_timing, machine::DacTiming::Frame);
}

TEST(Options, TimesMayHaveLeadingZeros)
{
	const ParseResult r = parse({"--max-seconds", "00000001", "--record", "r.gif", "--record-from", "00000001.5",
		"--record-to=0000002", "--screenshot", "00000002.5:a.png", "--keys", "Enter@00000002"});
	ASSERT_EQ(r.error, "");
	const Options& o = r.options;
	EXPECT_EQ(o.headless.max_time, machine::TicksPerSecond);
	EXPECT_EQ(o.headless.record.from, 3 * machine::TicksPerSecond / 2);
	EXPECT_EQ(o.headless.record.to, 2 * machine::TicksPerSecond);
	ASSERT_EQ(o.headless.screenshots.size(), 1u);
	EXPECT_EQ(o.headless.screenshots[0].at, 5 * machine::TicksPerSecond / 2);
	ASSERT_EQ(o.headless.keys.size(), 1u);
	EXPECT_EQ(o.headless.keys[0].at, 2 * machine::TicksPerSecond);
}

TEST(Options, DefaultsAreTheMachineOfThePeriodAndTenMinutes)
{
	const ParseResult r = parse({});
	ASSERT_EQ(r.error, "");
	EXPECT_EQ(r.options.action, Action::Run);
	EXPECT_EQ(r.options.front_end, FrontEndChoice::Automatic);
	EXPECT_EQ(r.options.headless.machine.io_ticks, machine::DefaultIoTicks);
	EXPECT_EQ(r.options.headless.machine.dac_timing, machine::DacTiming::Beam);
	EXPECT_EQ(r.options.window.machine.dac_timing, machine::DacTiming::Beam);
	EXPECT_EQ(r.options.headless.max_time, 600 * machine::TicksPerSecond);
}

struct BadCase {
	std::vector<std::string_view> arguments;
	const char* error;
};

TEST(Options, MistakesGetOneClearLine)
{
	const BadCase cases[] = {
		{{"--fast"}, "unknown option '--fast' (see --help)"},
		{{"--keys"}, "--keys needs a value"},
		{{"--keys", "Enter@x"}, "bad key script item 'Enter@x': 'x' is not a time in seconds"},
		{{"--screenshot", "a.png"}, "--screenshot takes SECONDS:FILE, not 'a.png'"},
		{{"--screenshot", "2:"}, "--screenshot takes SECONDS:FILE, not '2:'"},
		{{"--screenshot", "0.01:a.png"}, "--screenshot 0.01:a.png: the first frame is shown at 0.013092 s"},
		{{"--max-seconds", "soon"}, "--max-seconds takes a number of seconds, not 'soon'"},
		{{"--io-us", "0"}, "--io-us takes a time from 0.008 to 1000000 microseconds, not '0'"},
		{{"--dac-timing", "dot"}, "--dac-timing takes beam or frame, not 'dot'"},
		{{"--headless=yes"}, "--headless takes no value"},
		{{"program-argument"}, "unknown option 'program-argument' (see --help)"},
		// What the user typed is shown escaped: no control byte reaches the terminal.
		{{"--keys", "\x1b]0;pwned\x07@1"},
			"bad key script item '\\x1b]0;pwned\\x07@1': unknown key '\\x1b]0;pwned\\x07'"},
		{{"\x1b[2J\x9b"}, "unknown option '\\x1b[2J\\x9b' (see --help)"},
		{{"--max-seconds", "1\r"}, "--max-seconds takes a number of seconds, not '1\\x0d'"},
		{{"--record", "a\x1b.txt"}, "--record a\\x1b.txt: the name must end in .gif, .apng, .png or .y4m"},
		{{"--screenshot", "\x07:a.png"}, "--screenshot takes SECONDS:FILE, not '\\x07:a.png'"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.error);
		EXPECT_EQ(parse_options(c.arguments).error, c.error);
	}
}

TEST(Options, HelpAndVersion)
{
	EXPECT_EQ(parse({"--help"}).options.action, Action::Help);
	EXPECT_EQ(parse({"--version"}).options.action, Action::Version);
	EXPECT_NE(std::string_view(HelpText).find("--keys SCRIPT"), std::string_view::npos);
}

} // namespace
} // namespace app
