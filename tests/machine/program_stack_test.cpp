// The program's own stack: the switches between it and the host, a suspended stack kept and
// put back (its locals and the point it resumes from), and an exception that escapes it.

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "machine/program_stack.h"

namespace {

struct Counting {
	machine::ProgramStack stack;
	std::vector<int> seen;
};

// Counts to five in a local, suspending after each, and notes every count on the host's side.
void count(void* arg)
{
	auto& run = *static_cast<Counting*>(arg);
	for (int n = 1; n <= 5; ++n) {
		run.seen.push_back(n);
		EXPECT_TRUE(run.stack.on_program());
		run.stack.suspend();
	}
}

TEST(ProgramStack, ASuspendedStackPutBackResumesWithItsLocalsAsTheyWere)
{
	if (!machine::ProgramStack::can_snapshot()) {
		GTEST_SKIP() << "this build runs the program on the caller's stack";
	}
	Counting run;
	EXPECT_TRUE(run.stack.finished());
	run.stack.start(count, &run);
	EXPECT_FALSE(run.stack.on_program());
	run.stack.resume();
	machine::ProgramStack::Snapshot at_two;
	run.stack.save(at_two);
	EXPECT_GT(at_two.bytes(), 0u);
	EXPECT_LT(at_two.bytes(), std::size_t{64} << 10);
	while (!run.stack.finished()) {
		run.stack.resume();
	}
	EXPECT_EQ(run.seen, (std::vector<int>{1, 2, 3, 4, 5}));

	// Twice from the same snapshot, once after the run had ended and once in the middle of it.
	for (int again = 0; again < 2; ++again) {
		run.stack.restore(at_two);
		EXPECT_FALSE(run.stack.finished());
		run.seen.clear();
		run.stack.resume();
		EXPECT_EQ(run.seen, (std::vector<int>{3}));
		if (again == 0) {
			while (!run.stack.finished()) {
				run.stack.resume();
			}
			EXPECT_EQ(run.seen, (std::vector<int>{3, 4, 5}));
		}
	}
	// A copy of a snapshot is as good as the snapshot.
	const machine::ProgramStack::Snapshot copy = at_two;
	run.stack.restore(copy);
	run.seen.clear();
	run.stack.resume();
	EXPECT_EQ(run.seen, (std::vector<int>{3}));
}

TEST(ProgramStack, AnExceptionThatEscapesTheProgramIsThrownOnTheHostsStack)
{
	if (!machine::ProgramStack::can_snapshot()) {
		GTEST_SKIP() << "this build runs the program on the caller's stack";
	}
	machine::ProgramStack stack;
	stack.start(
		[](void* arg) {
			static_cast<machine::ProgramStack*>(arg)->suspend();
			throw std::runtime_error("out of the program");
		},
		&stack);
	EXPECT_THROW(stack.resume(), std::runtime_error);
	EXPECT_TRUE(stack.finished());
}

} // namespace
