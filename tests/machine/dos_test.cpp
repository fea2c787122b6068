/*
 * Runs small programs on a whole Machine and checks the DOS calls they make for keys and console
 * output, along with how each run ends. A test queues keys with the tick at which they arrive,
 * then passes a captureless lambda to Machine::run; the program leaves what it saw in codes, and
 * the test compares that after the run. Whether an empty keyboard means waiting or the end of the
 * run depends on the front end's key_can_come answer, which Recorder takes from more_keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/bios/key_names.h"
#include "machine/machine.h"
#include "platform/pc.h"

namespace machine {
namespace {

// What the program saw, shared with the test through statics: the program is a plain function.
std::vector<int> codes;
Machine* running = nullptr;

// A one-character name is looked up as a character, a longer one as a key name, so "a" and "Up"
// both work. The name must not be empty, since its second char is read first.
KeyPress key(const char* name)
{
	const auto k = name[1] == '\0' ? key_for_character(name[0]) : key_for_name(name);
	EXPECT_TRUE(k.has_value()) << name;
	return *k;
}

// Collects standard output and lets the test decide whether keys can still come.
class Recorder : public FrontEnd {
public:
	std::string out;
	bool more_keys = false;
	void frame(Machine&, const Frame&) override {}
	void console(Machine&, std::string_view bytes) override { out.append(bytes); }
	bool key_can_come(Machine&, bool) override { return more_keys; }
};

// Clears codes and points running at the new machine, so a loop that builds a Fixture per case
// starts without the codes of the case before.
struct Fixture {
	Machine machine;
	Recorder front_end;
	Fixture()
	{
		codes.clear();
		running = &machine;
		machine.set_front_end(&front_end);
	}
};

TEST(Dos, KeyReadGivesAsciiAndExtendedKeysAsZeroThenScanCode)
{
	Fixture f;
	for (const char* name : {"a", "Up", "F1", "Enter", "F12"}) {
		f.machine.type_key(key(name), 0);
	}
	// A character E0h typed as Alt and 224 on the keypad has scan code 0: one code, unlike
	// the grey keys' E0h.
	f.machine.type_key(KeyPress{0x00E0}, 0);
	f.machine.type_key(key("b"), 0);
	const RunResult result = f.machine.run([] {
		for (int i = 0; i < 10; ++i) {
			codes.push_back(pc::dos_read_key());
		}
		return codes.back();
	});
	// Ten reads for seven keys: Up, F1 and F12 take two reads each, the other four one. Up is
	// stored as 48E0h but is read as 0 and then 48h.
	EXPECT_EQ(codes, (std::vector<int>{'a', 0, 0x48, 0, 0x3B, 0x0D, 0, 0x86, 0xE0, 'b'}));
	// The program returns its last code, 'b', which is 62h, and that becomes the exit status.
	EXPECT_EQ(result.status, 0x62);
	EXPECT_EQ(result.reason, EndReason::Returned);
}

TEST(Dos, KeyTestNeverConsumesAndSeesTheSecondCodeOfAnExtendedKey)
{
	Fixture f;
	// Set because the last key test runs when no key is left.
	f.front_end.more_keys = true;
	f.machine.type_key(key("Down"), 0);
	f.machine.run([] {
		codes.push_back(pc::dos_key_waiting());
		codes.push_back(pc::dos_key_waiting());
		codes.push_back(pc::dos_read_key());
		codes.push_back(pc::dos_key_waiting()); // the scan code is still to come
		codes.push_back(pc::dos_read_key());
		codes.push_back(pc::dos_key_waiting());
		return 0;
	});
	EXPECT_EQ(codes, (std::vector<int>{1, 1, 0, 1, 0x50, 0}));
}

TEST(Dos, KeyReadWaitsInEmulatedTimeUntilTheKeyArrives)
{
	Fixture f;
	const Ticks at = 2 * TicksPerSecond;
	f.machine.type_key(key("x"), at);
	// Static, so that the lambda can reach it without a capture and still convert to a plain
	// function.
	static Ticks returned_at;
	f.machine.run([] {
		pc::dos_read_key();
		returned_at = running->now();
		return 0;
	});
	EXPECT_GE(returned_at, at);
	EXPECT_LT(returned_at, at + TicksPerFrame);
	// Two seconds at the VGA's rate of about 70 frames a second make some 140 frames.
	EXPECT_GE(f.machine.frames_shown(), 139u) << "frames go on being shown while it waits";
}

TEST(Dos, BlockedKeyReadWithNoKeysToComeEndsTheRun)
{
	Fixture f;
	const RunResult result = f.machine.run([] {
		pc::dos_read_key();
		ADD_FAILURE() << "the read returned";
		return 0;
	});
	EXPECT_EQ(result.reason, EndReason::NoMoreKeys);
	EXPECT_EQ(result.status, 3);
	EXPECT_NE(result.message.find("waits for a key"), std::string::npos);
}

TEST(Dos, PollingGoesOnWhileTheFrontEndSaysKeysCanCome)
{
	Fixture f;
	f.front_end.more_keys = true;
	f.machine.run([] {
		int polls = 0;
		while (!pc::dos_key_waiting()) {
			// The key is typed after the 1000th empty poll with the current time as its arrival,
			// so the next poll finds it and the count stays at 1000.
			if (++polls == 1000) {
				running->type_key(KeyPress{0x1E61}, running->now());
			}
		}
		codes.push_back(polls);
		return 0;
	});
	EXPECT_EQ(codes, (std::vector<int>{1000}));
}

struct BreakCase {
	const char* name;
	const char* key;
	bool by_test; // seen by the key test rather than the key read
};

const BreakCase break_cases[] = {
	{"Ctrl-C at a key read", "Ctrl-C", false},
	{"Ctrl-C at a key test", "Ctrl-C", true},
	{"Ctrl-Break at a key read", "Ctrl-Break", false},
	{"Ctrl-Break at a key test", "Ctrl-Break", true},
};

TEST(Dos, BreakKeysPrintCaretCAndEndTheProgramWithStatus130)
{
	for (const auto& c : break_cases) {
		SCOPED_TRACE(c.name);
		Fixture f;
		f.machine.type_key(key("a"), 0);
		// The break key comes a second after the 'a', so the program has read the 'a' and is back
		// in its loop when it arrives.
		f.machine.type_key(key(c.key), TicksPerSecond);
		static bool by_test;
		by_test = c.by_test;
		// The return type is spelled out because the endless loop has no return statement to
		// deduce int from.
		const RunResult result = f.machine.run([]() -> int {
			pc::bios_video(0x0013);
			codes.push_back(pc::dos_read_key());
			for (;;) {
				if (by_test) {
					pc::dos_key_waiting();
				} else {
					pc::dos_read_key();
				}
			}
		});
		EXPECT_EQ(codes, (std::vector<int>{'a'})) << "the break key itself is never read";
		EXPECT_EQ(result.reason, EndReason::Break);
		EXPECT_EQ(result.status, 130);
		EXPECT_EQ(f.front_end.out, "^C\r\n");
		EXPECT_EQ(f.machine.vga().mode, VideoMode::Graphics) << "the program ends in its own mode";
	}
}

TEST(Dos, ConsoleOutputReachesTheScreenWithCrLfAndStandardOutputUnchanged)
{
	Fixture f;
	f.machine.run([] {
		const char text[] = "one\ntwo\n\nthree";
		// The size leaves out the terminating zero, which would otherwise be written as a
		// character.
		pc::dos_write(text, sizeof text - 1);
		return 0;
	});
	EXPECT_EQ(f.front_end.out, "one\ntwo\n\nthree");
	const Vga& vga = f.machine.vga();
	// The low byte of a text cell is the character, the high byte its attribute; rows are 80 cells
	// long.
	auto cell = [&](int row, int column) { return static_cast<char>(vga.text[static_cast<std::size_t>(row * 80 + column)] & 0xFF); };
	EXPECT_EQ(cell(0, 0), 'o');
	EXPECT_EQ(cell(1, 0), 't') << "LF also returns the carriage";
	EXPECT_EQ(cell(3, 0), 't');
	// Three line feeds lead to row 3, and the five letters of "three" leave the cursor at column
	// 5.
	EXPECT_EQ(vga.cursor.row, 3);
	EXPECT_EQ(vga.cursor.column, 5);
}

TEST(Dos, KeysTypedIntoAFullBufferAreDroppedAndNoted)
{
	// Declared ahead of the Fixture, so it outlives the machine that holds a pointer to it.
	struct Drops : Observer {
		int dropped = 0;
		void key_dropped(Ticks, std::uint16_t) override { ++dropped; }
	} drops;
	Fixture f;
	f.machine.add_observer(&drops);
	// All 20 keys arrive at tick 0, before the program reads one: 15 fit and 5 are dropped.
	for (int i = 0; i < 20; ++i) {
		f.machine.type_key(key("z"), 0);
	}
	f.machine.run([] {
		while (pc::dos_key_waiting()) {
			codes.push_back(pc::dos_read_key());
		}
		return 0;
	});
	EXPECT_EQ(codes.size(), 15u);
	EXPECT_EQ(drops.dropped, 5);
}

} // namespace
} // namespace machine
