/*
 * Checks the terminal front end from the outside in: the whole program run without a terminal, the
 * command line options that choose and tune it, and the watch that decides when drawing is too
 * slow. The watch is fed invented times, so its verdicts don't depend on the machine's speed.
 */
#include <gtest/gtest.h>

#include "app/options.h"
#include "frontends/terminal/terminal_front_end.h"
#include "run_process.h"

namespace terminal {
namespace {

TEST(TerminalRun, NotATerminalGetsOneClearLineAndStatusTwo)
{
	// Standard output is a file here.
	const auto result = testing_support::run_palette_show({"--terminal"});
	EXPECT_EQ(result.status, 2);
	EXPECT_EQ(result.out, "");
	EXPECT_EQ(result.err,
		"palette-show: cannot show the PC in this terminal: standard output is not a terminal; --headless runs "
		"without one\n");
}

TEST(TerminalOptions, TerminalAndItsOptions)
{
	// Values are given both ways, as the next argument and after an equals sign.
	const auto parsed = app::parse_options({"--terminal", "--colors", "256", "--stats", "--full-redraw", "--io-us=10"});
	ASSERT_EQ(parsed.error, "");
	EXPECT_EQ(parsed.options.front_end, app::FrontEndChoice::Terminal);
	EXPECT_EQ(parsed.options.terminal.colours, ColourChoice::Palette256);
	EXPECT_TRUE(parsed.options.terminal.stats);
	EXPECT_TRUE(parsed.options.terminal.full_redraw);
	// 10 microseconds at about 125.9 ticks each, rounded to a whole tick.
	EXPECT_EQ(parsed.options.run.machine.io_ticks, 1259u);
	EXPECT_EQ(app::parse_options({"--colors=24bit"}).options.terminal.colours, ColourChoice::TrueColour);
	EXPECT_EQ(app::parse_options({"--colors", "auto"}).options.terminal.colours, ColourChoice::Automatic);
	EXPECT_EQ(app::parse_options({"--colors", "16"}).error, "--colors takes auto, 24bit or 256, not '16'");
	EXPECT_EQ(app::parse_options({"--terminal=yes"}).error, "--terminal takes no value");
}

TEST(FrameRateWatch, StepsDownOnlyWhenAWindowDrewTooFew)
{
	// About 70 frames a second, so 141 frames last just over two seconds.
	constexpr std::int64_t FrameNs = 14'268'000;
	FrameRateWatch watch;
	bool slow = false;
	// Every frame drawn for three windows.
	for (int i = 0; i < 3 * 141; ++i) {
		// Once slow is true the watch is no longer called, so one early verdict is enough to fail.
		slow = slow || watch.too_slow(true, i * FrameNs);
	}
	EXPECT_FALSE(slow);
	// Then one frame in two: 35 a second.
	int verdicts = 0;
	// The count goes on from the first loop, so the watch sees no jump in time.
	for (int i = 3 * 141; i < 6 * 141; ++i) {
		verdicts += watch.too_slow(i % 2 == 0, i * FrameNs) ? 1 : 0;
	}
	EXPECT_GE(verdicts, 1);
	// A text screen in between starts the window afresh: a pause is not a slow terminal.
	watch.restart();
	// Time leaps from about 12 s to 100 s here. Counted in the old window, that gap would look
	// like frames not drawn.
	EXPECT_FALSE(watch.too_slow(true, 100'000'000'000));
	EXPECT_FALSE(watch.too_slow(true, 100'000'000'000 + FrameNs));
}

} // namespace
} // namespace terminal
