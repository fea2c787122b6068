/*
 * Checks how command-line arguments become an Options value or a one-line error. An empty
 * ParseResult::error means the options were taken, so the tests look at it before they trust the
 * fields. Conflicts with a front end named in the arguments are found by parse_options itself;
 * when none is named, check_front_end repeats the check for the one chosen later. Other tests
 * compare the option list with the help text and the README, and one swaps the process's standard
 * input for a pipe and puts it back.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "frontends/text/seconds.h"

namespace app {
namespace {

// The views do not own their text. Temporaries in the caller's list live to the end of the full
// expression, which covers the parse.
ParseResult parse(std::initializer_list<std::string_view> arguments)
{
	return parse_options(std::vector<std::string_view>(arguments));
}

TEST(Options, HeadlessRunOptionsInBothForms)
{
	// Both "--name value" and "--name=value" are mixed here, so one run covers the two ways a
	// value can arrive.
	const ParseResult r = parse({"--headless", "--keys", "Enter@1", "--trace=t.jsonl", "--screenshot", "2.5:a.png",
		"--screenshot=3:dir/b:c.png", "--dump-vram", "v.bin", "--max-seconds", "30", "--io-us", "10",
		"--dac-timing=frame"});
	ASSERT_EQ(r.error, "");
	const Options& o = r.options;
	EXPECT_EQ(o.front_end, FrontEndChoice::Headless);
	// The size is asserted before any element is read, since indexing an empty vector is
	// undefined.
	ASSERT_EQ(o.run.keys.size(), 1u);
	EXPECT_EQ(o.run.trace_path, "t.jsonl");
	ASSERT_EQ(o.run.screenshots.size(), 2u);
	EXPECT_EQ(o.run.screenshots[0].at, 5 * machine::TicksPerSecond / 2);
	EXPECT_EQ(o.run.screenshots[1].path, "dir/b:c.png") << "the first colon separates the time";
	EXPECT_EQ(o.run.dump_vram_path, "v.bin");
	EXPECT_EQ(o.run.max_time, 30 * machine::TicksPerSecond);
	EXPECT_EQ(o.run.machine.io_ticks, 1259u) << "10 us to the nearest tick";
	EXPECT_EQ(o.run.machine.dac_timing, machine::DacTiming::Frame);
}

TEST(Options, TimesMayHaveLeadingZeros)
{
	// The padded numbers go through --max-seconds, the recording's limits, a screenshot's time and
	// a key's time, so that a digit limit counting the zeros would show in whichever option had
	// it.
	const ParseResult r = parse({"--max-seconds", "00000001", "--record", "r.gif", "--record-from", "00000001.5",
		"--record-to=0000002", "--screenshot", "00000002.5:a.png", "--keys", "Enter@00000002"});
	ASSERT_EQ(r.error, "");
	const Options& o = r.options;
	EXPECT_EQ(o.run.max_time, machine::TicksPerSecond);
	EXPECT_EQ(o.run.record.from, 3 * machine::TicksPerSecond / 2);
	EXPECT_EQ(o.run.record.to, 2 * machine::TicksPerSecond);
	ASSERT_EQ(o.run.screenshots.size(), 1u);
	EXPECT_EQ(o.run.screenshots[0].at, 5 * machine::TicksPerSecond / 2);
	ASSERT_EQ(o.run.keys.size(), 1u);
	EXPECT_EQ(o.run.keys[0].at, 2 * machine::TicksPerSecond);
}

TEST(Options, DefaultsAreTheMachineOfThePeriodAndTenMinutes)
{
	const ParseResult r = parse({});
	ASSERT_EQ(r.error, "");
	EXPECT_EQ(r.options.action, Action::Run);
	EXPECT_EQ(r.options.front_end, FrontEndChoice::Automatic);
	EXPECT_EQ(r.options.run.machine.io_ticks, machine::DefaultIoTicks);
	EXPECT_EQ(r.options.run.machine.dac_timing, machine::DacTiming::Beam);
	// No limit given is an empty optional, which differs from the limit of 0 that "--max-seconds
	// 0" gives.
	EXPECT_EQ(r.options.run.max_time, std::nullopt);
}

struct BadCase {
	std::vector<std::string_view> arguments;
	const char* error;
};

TEST(Options, MistakesGetOneClearLine)
{
	// An argument that starts with "--" is not taken as the value before it: "--scale --headless"
	// reports a missing value. A screenshot's extension is looked for in the last part of the
	// path, so the dot in "shots.d" does not count. Each row holds one mistake, because one error
	// line comes back.
	const BadCase cases[] = {
		{{"--fast"}, "unknown option '--fast' (see --help)"},
		{{"--keys"}, "--keys needs a value: --keys SCRIPT"},
		{{"--scale", "--headless"}, "--scale needs a value: --scale N"},
		{{"--keys", "Enter@x"}, "bad key script item 'Enter@x': 'x' is not a time in seconds"},
		{{"--screenshot", "a.png"}, "--screenshot takes SECONDS:FILE, not 'a.png'"},
		{{"--screenshot", "2:"}, "--screenshot takes SECONDS:FILE, not '2:'"},
		{{"--screenshot", "0.01:a.png"}, "--screenshot 0.01:a.png: the first frame is shown at 0.01309241 s"},
		{{"--screenshot", "4:bands.jpg"}, "--screenshot 4:bands.jpg: a screenshot is a PNG, so the name must end in .png"},
		{{"--screenshot", "4:shots.d/a.gif"},
			"--screenshot 4:shots.d/a.gif: a screenshot is a PNG, so the name must end in .png"},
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
		{{"--record", "a\x1b.txt"},
			"--record a\\x1b.txt: the name must end in .gif, .apng, .png or .y4m (or lead to a pipe or a device, for y4m)"},
		{{"--screenshot", "\x07:a.png"}, "--screenshot takes SECONDS:FILE, not '\\x07:a.png'"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.error);
		EXPECT_EQ(parse_options(c.arguments).error, c.error);
	}
}

// Every number an option takes, at the edges of what it takes: the last value in and the first
// value out on each side, with what the value in gives.
TEST(Options, NumbersAreTakenUpToTheirLimitsAndNoFurther)
{
	// The time to the tick of the first frame, in nanoseconds as a user could type it.
	std::string first_frame;
	// A tick is about 8 ns, so several nanosecond values round to the same tick. The search starts
	// two below the truncated quotient and stops at the first text that parse_seconds turns into
	// exactly FirstFrameAt. Multiplying before dividing keeps the nanoseconds that integer
	// division would lose.
	for (std::uint64_t ns = machine::FirstFrameAt * 1'000'000'000 / machine::TicksPerSecond - 2; first_frame.empty(); ++ns) {
		// The fraction needs nine digits to count nanoseconds: 13092410 has eight, so one zero
		// goes in front and the text is "0.013092410". This holds only for a time under one
		// second; a longer number would make 9 - size wrap round.
		const std::string text = "0." + std::string(9 - std::to_string(ns).size(), '0') + std::to_string(ns);
		if (frontends::parse_seconds(text) == machine::FirstFrameAt) {
			first_frame = text;
		}
	}
	struct Case {
		std::vector<std::string_view> arguments;
		const char* error; // empty when taken
		// Called only when the parse gave no error, to check the value that came out.
		std::function<bool(const Options&)> gives;
	};
	// Rows that expect an error still need something callable: if such a row were taken by
	// mistake, an empty std::function would throw, whereas this leaves the error comparison to
	// report it.
	const auto nothing = [](const Options&) { return true; };
	// The rows hold views, so this text needs a name and must outlive the loop below.
	const std::string at_first_frame = first_frame + ":a.png";
	// A GIF frame's time is 100 / fps hundredths of a second: 50 gives 2, 4 gives 25, and 3 is
	// refused as it does not divide 100. The limit on seconds applies before rounding:
	// 9999999.999999999 is taken although its nearest tick is that of 10000000, which is itself
	// refused. For recordings, 0.000000008 s is one tick, so it is the shortest stretch, and equal
	// ends are refused.
	const Case cases[] = {
		{{"--scale", "1"}, "", [](const Options& o) { return o.window.scale == 1; }},
		{{"--scale", "9"}, "", [](const Options& o) { return o.window.scale == 9; }},
		{{"--scale", "0"}, "--scale takes a whole number from 1 to 9, not '0'", nothing},
		{{"--scale", "10"}, "--scale takes a whole number from 1 to 9, not '10'", nothing},
		{{"--record-scale", "1"}, "", [](const Options& o) { return o.run.record.scale == 1; }},
		{{"--record-scale", "9"}, "", [](const Options& o) { return o.run.record.scale == 9; }},
		{{"--record-scale", "0"}, "--record-scale takes a whole number from 1 to 9, not '0'", nothing},
		{{"--record-scale", "10"}, "--record-scale takes a whole number from 1 to 9, not '10'", nothing},
		{{"--gif-fps", "50"}, "", [](const Options& o) { return o.run.record.gif_frame_cs == 2; }},
		{{"--gif-fps", "1"}, "", [](const Options& o) { return o.run.record.gif_frame_cs == 100; }},
		{{"--gif-fps", "4"}, "", [](const Options& o) { return o.run.record.gif_frame_cs == 25; }},
		{{"--gif-fps", "051"}, "--gif-fps takes 50, 25, 20, 10, 5, 4, 2 or 1, not '051'", nothing},
		{{"--gif-fps", "0"}, "--gif-fps takes 50, 25, 20, 10, 5, 4, 2 or 1, not '0'", nothing},
		{{"--gif-fps", "100"}, "--gif-fps takes 50, 25, 20, 10, 5, 4, 2 or 1, not '100'", nothing},
		{{"--gif-fps", "3"}, "--gif-fps takes 50, 25, 20, 10, 5, 4, 2 or 1, not '3'", nothing},
		{{"--record-from", "0", "--record-to", "0.000000008"}, "",
			[](const Options& o) { return o.run.record.from == 0 && o.run.record.to == 1; }},
		{{"--record-from", "5", "--record-to", "5"}, "--record-to must come after --record-from", nothing},
		{{"--record-from", "5.000000008", "--record-to", "5"}, "--record-to must come after --record-from", nothing},
		{{"--record-to", "0"}, "--record-to must come after --record-from", nothing},
		{{"--max-seconds", "9999999.999999999"}, "",
			[](const Options& o) { return o.run.max_time == 10'000'000 * machine::TicksPerSecond; }},
		{{"--max-seconds", "10000000"}, "--max-seconds takes a number of seconds, not '10000000'", nothing},
		{{"--max-seconds", "0"}, "", [](const Options& o) { return o.run.max_time == 0u; }},
		{{"--screenshot", at_first_frame}, "",
			[](const Options& o) { return o.run.screenshots.at(0).at == machine::FirstFrameAt; }},
		{{"--io-us", "1000000"}, "", [](const Options& o) { return o.run.machine.io_ticks == machine::TicksPerSecond; }},
		{{"--io-us", "0.008"}, "", [](const Options& o) { return o.run.machine.io_ticks == 1u; }},
	};
	for (const Case& c : cases) {
		std::string shown;
		for (const std::string_view argument : c.arguments) {
			shown += std::string(argument) + " ";
		}
		// The arguments are joined into one string so that a failure shows the command line it
		// came from.
		SCOPED_TRACE(shown);
		const ParseResult r = parse_options(c.arguments);
		EXPECT_EQ(r.error, c.error);
		if (r.error.empty()) {
			EXPECT_TRUE(c.gives(r.options));
		}
	}
}

// --io-us and the page's io-us read one way: microseconds to the nearest tick, from one tick
// to a second.
TEST(Options, IoMicrosecondsAreTakenToTheNearestTickFromOneTickToASecond)
{
	// With about 125.9 ticks to a microsecond, 0.004 is 0.504 of a tick and rounds to 1, while
	// 0.003 is 0.378 and rounds to 0, which is refused. At the top, 1000000.004 rounds to one tick
	// more than a second and is refused too. An empty optional equals only another empty one, so a
	// refusal cannot pass for a tick count.
	const struct {
		const char* text;
		std::optional<machine::Ticks> ticks;
	} cases[] = {
		{"3.416", 430},
		{"10", 1259},
		{"0.008", 1},
		{"0.004", 1}, // half a tick and more is a tick
		{"0.003", std::nullopt},
		{"0", std::nullopt},
		{"1000000", machine::TicksPerSecond},
		{"1000000.000004", machine::TicksPerSecond}, // within half a tick of a second
		{"1000000.004", std::nullopt},
		{"1e3", std::nullopt},
		{"-1", std::nullopt},
		{"", std::nullopt},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(frontends::parse_io_microseconds(c.text), c.ticks) << c.text;
	}
}

TEST(Options, HelpAndVersion)
{
	// Parsing only records which action was asked for; the text itself comes from help_text().
	EXPECT_EQ(parse({"--help"}).options.action, Action::Help);
	EXPECT_EQ(parse({"--version"}).options.action, Action::Version);
	EXPECT_NE(help_text().find("--keys SCRIPT"), std::string::npos);
}

TEST(Options, FrontEndsAndWhatAppliesToThemAreCheckedBeforeAnythingRuns)
{
	// Naming the same front end twice is no conflict: in the second row the complaint is about
	// --window, not the repeated --headless.
	const BadCase cases[] = {
		{{"--terminal", "--window"}, "--terminal and --window name two front ends: give one"},
		{{"--headless", "--headless", "--window"}, "--headless and --window name two front ends: give one"},
		{{"--headless", "--scale", "2"}, "--scale does not apply to --headless: it works with --window"},
		{{"--window", "--colors", "256"}, "--colors does not apply to --window: it works with --terminal"},
		{{"--save-keys", "k.txt", "--headless"},
			"--save-keys does not apply to --headless: it works with --window or --terminal"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.error);
		EXPECT_EQ(parse_options(c.arguments).error, c.error);
	}
	// Without a front end named, the one chosen at run time is checked.
	const ParseResult automatic = parse({"--scale", "2"});
	ASSERT_EQ(automatic.error, "");
	// The same parsed options pass or fail by the front end given here, and the message is worded
	// as if that front end had been named on the command line.
	EXPECT_EQ(check_front_end(automatic.options, FrontEndChoice::Window), "");
	EXPECT_EQ(check_front_end(automatic.options, FrontEndChoice::Terminal),
		"--scale does not apply to --terminal: it works with --window");
	// What every front end can do is accepted by each.
	for (const char* front_end : {"--headless", "--window", "--terminal"}) {
		EXPECT_EQ(parse({front_end, "--keys", "x@1", "--trace", "t", "--screenshot", "1:s.png", "--dump-vram", "v",
						  			 "--max-seconds", "9", "--io-us", "4", "--record", "r.gif", "--record-to", "5"})
					  .error,
			"")
			<< front_end;
	}
}

// The README's option tables list exactly the options of --help, each with its value's form.
TEST(Options, ReadmeListsEveryOptionAsHelpDoes)
{
	std::ifstream readme(README_PATH);
	ASSERT_TRUE(readme) << README_PATH;
	std::set<std::string> listed;
	for (std::string line; std::getline(readme, line);) {
		// Only table rows whose first cell opens with a backquoted option count; headings, rules
		// and prose are passed over.
		if (!line.starts_with("| `--")) {
			continue;
		}
		// The cell starts after "| " and ends before the next " |". In "| `--keys SCRIPT` | ...",
		// that is found at 17, so 17 - 2 = 15 characters are taken. An escaped bar has a backslash
		// before it, not a space, so it does not end the cell.
		const std::string cell = line.substr(2, line.find(" |", 2) - 2);
		// "`--help`, `--version`": each name in backquotes; "\|" is a | inside a table.
		for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
			const std::size_t close = cell.find('`', open + 1);
			std::string form = cell.substr(open + 1, close - open - 1);
			// Each pass shortens a two-character "\|" to one bar, so none is left to find and the
			// loop ends.
			for (std::size_t bar; (bar = form.find("\\|")) != std::string::npos;) {
				form.replace(bar, 2, "|");
			}
			listed.insert(form);
			// The search goes on past the closing backquote, which would otherwise be taken as the
			// opening of the next name.
			open = close + 1;
		}
	}
	std::set<std::string> forms;
	for (const OptionForm& form : option_forms()) {
		const std::string text = std::string(form.name) + (form.value.empty() ? "" : " " + std::string(form.value));
		forms.insert(text);
		// The two spaces before and the one after make the search match a whole form, not the
		// beginning of a longer one.
		EXPECT_NE(help_text().find("  " + text + " "), std::string::npos) << text << " in --help";
	}
	// Comparing whole sets catches an option missing from the README as well as one that only the
	// README has.
	EXPECT_EQ(listed, forms);
}

// The descriptors this process has open.
std::set<std::string> open_descriptors()
{
	std::set<std::string> names;
	// Reading this directory opens a descriptor that lists itself, at the lowest free number. Two
	// calls agree if nothing was left open between them; a leak takes that number and pushes this
	// one up, as from {0,1,2,3} to {0,1,2,3,4}.
	for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
		names.insert(entry.path().filename().string());
	}
	return names;
}

// --keys-file reads the script from a file, which it closes, or from standard input, which it
// reads to its end and leaves open: the caller's descriptor 0 is still the pipe it was.
TEST(Options, AKeysFileIsReadAndClosedAndStandardInputLeftOpen)
{
	const std::string path = testing::TempDir() + "palette-show-options-keys";
	// The temporary stream is destroyed at the end of this statement, which flushes and closes the
	// file before the descriptors are counted and the script is read.
	std::ofstream(path) << "Enter@1\nx@2\n";
	const std::set<std::string> before = open_descriptors();
	const ParseResult from_file = parse({"--headless", "--keys-file", path});
	EXPECT_EQ(from_file.error, "");
	EXPECT_EQ(from_file.options.run.keys.size(), 2u);
	EXPECT_EQ(open_descriptors(), before);
	std::remove(path.c_str());

	int pipe_fds[2];
	ASSERT_EQ(::pipe(pipe_fds), 0);
	const std::string script = "Enter@1 Space@3\nx@8\n";
	// Nothing reads the pipe yet, so the script must be short enough for the pipe's buffer, or
	// this write would block. Closing the write end next lets the reader meet the end of the input
	// instead of waiting for more.
	ASSERT_EQ(::write(pipe_fds[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
	::close(pipe_fds[1]);
	// A copy of the real standard input, put back after the parse so that later tests in this
	// process find it unchanged.
	const int saved_input = ::dup(STDIN_FILENO);
	ASSERT_GE(saved_input, 0);
	// Descriptor 0 now refers to the pipe, and once the original is closed it is the sole read
	// end.
	ASSERT_EQ(::dup2(pipe_fds[0], STDIN_FILENO), STDIN_FILENO);
	::close(pipe_fds[0]);
	struct stat pipe_info;
	ASSERT_EQ(::fstat(STDIN_FILENO, &pipe_info), 0);

	const ParseResult from_input = parse({"--headless", "--keys-file", "-"});
	struct stat after;
	const bool still_open = ::fstat(STDIN_FILENO, &after) == 0;
	// Descriptor 0 could be open and yet be something else, had it been closed and its number used
	// again, so the device and inode are compared too.
	const bool same_pipe = still_open && after.st_ino == pipe_info.st_ino && after.st_dev == pipe_info.st_dev;
	char rest = 0;
	// At the end of a pipe with no writer, read gives 0. A byte left over from the script would
	// give 1, and a closed descriptor is marked by -1.
	const ssize_t more = still_open ? ::read(STDIN_FILENO, &rest, 1) : -1;
	::dup2(saved_input, STDIN_FILENO);
	::close(saved_input);

	// The checks wait until standard input is restored, working from results gathered before that.
	EXPECT_EQ(from_input.error, "");
	EXPECT_EQ(from_input.options.run.keys.size(), 3u);
	EXPECT_TRUE(same_pipe) << "standard input was closed or replaced by reading the script from it";
	EXPECT_EQ(more, 0) << "the script was not read to its end";
}

// A screenshot's name is a PNG's unless its extension asks for another format; a name with no
// extension (a device, a file whose only dot starts it) gets the PNG.
TEST(Options, AScreenshotsNameIsAPngUnlessItsExtensionSaysOtherwise)
{
	struct Case {
		const char* file;
		bool taken;
	};
	// The last extension decides, in either case of letters: "a.png.gif" is refused. In
	// "shots.d/.png" the only dot starts the name, so there is no extension; in ".x.gif" the
	// second dot begins one.
	const Case cases[] = {
		{"a.png", true},
		{"A.PNG", true},
		{"/dev/stdout", true},
		{"shots.d/frame", true},
		{".hidden", true},
		{"shots.d/.png", true},
		{"a.jpg", false},
		{"a.png.gif", false},
		{"shots.d/.x.gif", false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.file);
		// Four seconds is well after the first frame, so a refusal can only come from the name.
		const std::string argument = std::string("4:") + c.file;
		const ParseResult r = parse({"--screenshot", argument});
		EXPECT_EQ(r.error.empty(), c.taken) << r.error;
	}
}

} // namespace
} // namespace app
