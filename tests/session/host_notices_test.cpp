/*
 * Drives the notices that a live front end lays over the picture, and the wording of paths shown
 * to a person. Time is a plain number of seconds passed to each call, so the tests step through
 * expiry without waiting. Events go in through calls such as start, state and said, and lines(t)
 * is then compared whole, so a leftover or extra line fails as surely as a missing one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frontends/session/host_help.h"
#include "frontends/live/host_notices.h"

namespace frontends {
namespace {

using Lines = std::vector<std::string>;

TEST(HostNotices, WarningUntilTheGraphicsHintForTheFirstSeconds)
{
	HostNotices notices(KeySet::Window);
	EXPECT_EQ(notices.lines(0), Lines{});
	notices.start(10);
	EXPECT_EQ(notices.lines(10), (Lines{PhotosensitivityNotice, KeyHelpHint}));
	// The hint's time is half open: started at 10, it is already gone at exactly 10 +
	// KeyHintSeconds, while the warning has no such end.
	EXPECT_EQ(notices.lines(10 + KeyHintSeconds), Lines{PhotosensitivityNotice}) << "the hint has gone";
	notices.graphics_began();
	EXPECT_EQ(notices.lines(10 + KeyHintSeconds), Lines{});
	// The help shown, the hint to it is not needed.
	notices.start(20);
	notices.toggle_help();
	// The second start brings the warning back although graphics_began had ended it.
	EXPECT_EQ(notices.lines(21), Lines{PhotosensitivityNotice});
}

TEST(HostNotices, ChangesOfTheHostsStateShowForAFewSeconds)
{
	HostNotices notices(KeySet::Window);
	HostState state;
	notices.state(state, 0);
	EXPECT_EQ(notices.lines(0), Lines{}) << "nothing changed";
	state.paused = true;
	notices.state(state, 1);
	EXPECT_EQ(notices.lines(1), Lines{"Paused (F2 or Pause to go on; Left/Right step)"});
	// A step while paused: where the run is now.
	state.position = "frame 312  4.457 s  (past)";
	notices.state(state, 2);
	// The position replaces the pause's words instead of joining them, and its time counts from 2,
	// when it changed, not from the pause at 1.
	EXPECT_EQ(notices.lines(2 + NoticeSeconds - 0.01), Lines{"frame 312  4.457 s  (past)"});
	EXPECT_EQ(notices.lines(2 + NoticeSeconds), Lines{});
	state.position.clear();
	state.paused = false;
	state.speed = FastForwardTimes;
	// Three fields change at once here, but only the new speed is announced.
	notices.state(state, 10);
	EXPECT_EQ(notices.lines(10), Lines{"Fast forward x4"});
	state.paused = true;
	notices.state(state, 11);
	state.paused = false;
	notices.state(state, 12);
	EXPECT_EQ(notices.lines(12), Lines{}) << "going on takes the pause's notice away";
	HostNotices terminal(KeySet::Terminal);
	HostState paused;
	paused.paused = true;
	terminal.state(paused, 0);
	EXPECT_EQ(terminal.lines(0), Lines{"Paused (F2 to go on; Left/Right step)"});
}

TEST(HostNotices, EachNewNoticeOfTheSessionShowsOnce)
{
	HostNotices notices(KeySet::Window);
	notices.said(0, "", 0);
	EXPECT_EQ(notices.lines(0), Lines{});
	notices.said(1, "Screenshot saved: ~/palette-show-0002.png", 1);
	EXPECT_EQ(notices.lines(1), Lines{"Screenshot saved: ~/palette-show-0002.png"});
	// The count, still 1, marks this as old; the later time alone must not show the text again.
	notices.said(1, "Screenshot saved: ~/palette-show-0002.png", 5);
	EXPECT_EQ(notices.lines(5), Lines{}) << "the same notice again is not new";
}

TEST(HostHelp, PathsAsAPersonFindsThem)
{
	const char* home = std::getenv("HOME");
	// Copied to a string because the setenv calls below may invalidate the pointer getenv
	// returned.
	const std::string kept = home != nullptr ? home : "";
	struct Case {
		const char* home;
		const char* path;
		const char* shown;
	};
	// Dot segments are resolved first, and the home must match whole path components: /home/ann
	// does not shorten /home/anna. A home of / shortens nothing.
	const Case cases[] = {
		{"/home/ann", "/home/ann/palette-show-0002.png", "~/palette-show-0002.png"},
		{"/home/ann/", "/home/ann/shots/../palette-show-0002.png", "~/palette-show-0002.png"},
		{"/home/ann", "/home/anna/show.gif", "/home/anna/show.gif"},
		{"/home/ann", "/tmp/./show.gif", "/tmp/show.gif"},
		{"/", "/tmp/show.gif", "/tmp/show.gif"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.path);
		::setenv("HOME", c.home, 1);
		EXPECT_EQ(path_for_people(c.path), c.shown);
	}
	::setenv("HOME", kept.c_str(), 1);
	EXPECT_EQ(screenshot_notice("/tmp/palette-show-0002.png"), "Screenshot saved: /tmp/palette-show-0002.png");
}

} // namespace
} // namespace frontends
