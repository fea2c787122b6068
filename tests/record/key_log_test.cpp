// Saved keys: the script a live front end writes reads back as the very presses, and replaying
// it headless gives the same run, event for event.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "frontends/session/key_log.h"
#include "frontends/session/key_script.h"
#include "frontends/session/trace_writer.h"
#include "machine/machine.h"
#include "run_process.h"
#include "show/main.h"

namespace record_test {
namespace {

using frontends::ScriptedKey;
using machine::KeyPress;
using machine::TicksPerSecond;

// Unwraps the parser's variant. A script error becomes a non-fatal failure and an empty list,
// since a gtest ASSERT cannot be used in a function that returns a value; the callers' size checks
// then fail too.
std::vector<ScriptedKey> parse(const std::string& script)
{
	auto parsed = frontends::parse_key_script(script);
	if (const auto* error = std::get_if<frontends::ScriptError>(&parsed)) {
		ADD_FAILURE() << error->item << ": " << error->reason;
		return {};
	}
	return std::get<std::vector<ScriptedKey>>(parsed);
}

// One press and the exact script text it must be saved as. The text leaves out the newline that
// ends the script, which the test adds.
struct SavedCase {
	const char* name;
	KeyPress key;
	machine::Ticks at;
	const char* text;
};

// Times are written to the nanosecond with trailing zeros dropped. A tick is just under 8 ns, so
// nine decimals tell neighbouring ticks apart: 5 ticks are 39.7 ns, written 0.00000004, and 6 are
// 47.7 ns, written 0.000000048.
const SavedCase saved_cases[] = {
	{"a named key at whole seconds", {0x1C0D}, 2 * TicksPerSecond, "Enter@2"},
	{"a character at one tick", {0x1E61}, 1, "a@0.000000008"},
	{"a tick before a second", {0x3920}, TicksPerSecond - 1, "Space@0.999999992"},
	{"Ctrl-Break", {0x0000, true}, 3 * TicksPerSecond + 12'345, "Ctrl-Break@3.000098074"},
	{"the word Ctrl-Break leaves is not the break", {0x0000}, 0, "0000h@0"},
	{"Ctrl-C", {0x2E03}, 7, "Ctrl-C@0.000000056"},
	{"Alt+A, a word with no name", {0x1E00}, 5, "1E00h@0.00000004"},
	{"keypad Enter", {0xE00D}, 6, "E00Dh@0.000000048"},
	{"a character from another layout's key", {0x157A}, 9, "157Ah@0.000000071"},
	{"a comma, which separates items", {0x332C}, 10, "332Ch@0.000000079"},
	{"an at sign", {0x0340}, 11, "@@0.000000087"},
	{"late in a long run", {0x4800 | 0xE0}, 9'999'999 * TicksPerSecond + 123'456'789, "Up@9999999.980793029"},
};

TEST(SavedKeys, EachPressReadsBackAsItselfAtItsTick)
{
	for (const auto& c : saved_cases) {
		SCOPED_TRACE(c.name);
		const std::string script = frontends::format_key_script({{c.key, c.at}});
		EXPECT_EQ(script, std::string(c.text) + "\n");
		const auto keys = parse(script);
		// Stops here on a failed parse, as the lines below index the first key.
		ASSERT_EQ(keys.size(), 1u);
		EXPECT_EQ(keys[0].key, c.key);
		EXPECT_EQ(keys[0].at, c.at);
	}
}

TEST(SavedKeys, WordsInHexAreAnyBiosWord)
{
	const auto keys = parse("1E01h@3.25 e00dH@4 FFFFh@5");
	ASSERT_EQ(keys.size(), 3u);
	EXPECT_EQ(keys[0].key, (KeyPress{0x1E01}));
	EXPECT_EQ(keys[0].at, 3 * TicksPerSecond + TicksPerSecond / 4);
	EXPECT_EQ(keys[1].key, (KeyPress{0xE00D}));
	EXPECT_EQ(keys[2].key, (KeyPress{0xFFFF}));
	// Three digits, five digits, a digit that is not hex, and four digits without the closing h.
	for (const char* bad : {"1E0h@1", "1E011h@1", "1G01h@1", "1E01@1"}) {
		SCOPED_TRACE(bad);
		EXPECT_TRUE(std::holds_alternative<frontends::ScriptError>(frontends::parse_key_script(bad)));
	}
}

// A person at a live front end: presses at chosen frames, through the key log.
class Typist : public machine::FrontEnd {
public:
	struct Press {
		std::uint64_t frame;
		KeyPress key;
	};

	explicit Typist(std::vector<Press> presses) : presses_(std::move(presses)) { log.enable(); }

	// Looks through the whole list on every frame, so presses need no order by frame; those that
	// share a frame are typed in list order.
	void frame(machine::Machine& machine, const machine::Frame& frame) override
	{
		for (const Press& press : presses_) {
			if (press.frame == frame.number) {
				log.type(machine, press.key);
			}
		}
		// Keeps a show that waits for a missed key from hanging the test: 99 is none of the
		// statuses the cases expect.
		if (frame.number > 5'000) {
			machine.stop(99, "the show did not end");
		}
	}

	frontends::KeyLog log;

private:
	std::vector<Press> presses_;
};

struct ReplayCase {
	const char* name;
	std::vector<Typist::Press> presses;
	// The exit status expected of both the live run and the replay. Ending on 0x2D78 gives its low
	// byte, 0x78 = 120.
	int status;
};

const ReplayCase replay_cases[] = {
	{"through the show", {{60, {0x1C0D}}, {250, {0x3920}}, {400, {0x3920}}, {700, {0x2D78}}}, 120},
	// Two presses in one frame. Alt+A gives two codes: the first ends the phase after the
	// cycling, the second (1Eh) the closing screen.
	{"extended keys", {{60, {0x1C0D}}, {250, {0x3920}}, {250, {0x1E00}}, {251, {0x48E0}}}, 0x1E},
	{"a break in the cycling", {{60, {0x1C0D}}, {300, {0x0000, true}}}, 130},
};

// The live run happens in a child process and the replay in the executable: the show keeps
// state between runs in one process, as a program in memory would.
TEST(SavedKeys, ALiveRunReplaysHeadlessEventForEvent)
{
	for (const auto& c : replay_cases) {
		SCOPED_TRACE(c.name);
		// Made before the fork, so that parent and child share the path.
		const std::string dir = testing_support::scratch_directory();
		const pid_t child = ::fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			Typist typist(c.presses);
			machine::Machine live;
			live.set_front_end(&typist);
			std::FILE* trace = std::fopen((dir + "/live").c_str(), "w");
			frontends::TraceWriter writer(trace);
			live.add_observer(&writer);
			const machine::RunResult result = live.run(show::main);
			// Must come before _exit, which does not flush stdio buffers: the end of the trace
			// would be lost.
			std::fclose(trace);
			// An empty string from save means success; a failure leaves as status 98, which no
			// case expects.
			const bool saved = typist.log.save(dir + "/keys").empty();
			::_exit(saved ? result.status : 98);
		}
		int wait_status = 0;
		::waitpid(child, &wait_status, 0);
		// The exit status means something only after a normal exit; a child killed by a signal
		// fails here.
		ASSERT_TRUE(WIFEXITED(wait_status));
		ASSERT_EQ(WEXITSTATUS(wait_status), c.status);

		const std::string script = testing_support::read_file(dir + "/keys");
		EXPECT_EQ(parse(script).size(), c.presses.size());
		const auto replay = testing_support::run_palette_show(
			{"--headless", "--keys", script, "--trace", dir + "/replay"});
		EXPECT_EQ(replay.status, c.status) << replay.err;
		const std::string live_events = testing_support::read_file(dir + "/live");
		// Two empty or cut-off traces would also compare equal, so the live one must have some
		// length.
		EXPECT_GT(live_events.size(), 10'000u);
		// Compared inside EXPECT_TRUE so that a mismatch does not print both traces in full.
		EXPECT_TRUE(live_events == testing_support::read_file(dir + "/replay")) << "the traces differ";
	}
}

} // namespace
} // namespace record_test
