// The program's stack in the web build, as the page uses it: a program suspended at every
// hand-over, kept there as a snapshot and put back later in place, while the host sleeps
// through Asyncify between hand-overs. Run by node; the exit status is the number of
// failed checks.

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "machine/program_stack.h"

namespace {

int failures = 0;

void check(bool ok, const char* what)
{
	if (!ok) {
		std::printf("FAILED: %s\n", what);
		++failures;
	}
}

machine::ProgramStack* stack = nullptr;
int handed = -1;
int hand_overs = 0;

void hand_over(int value)
{
	handed = value;
	stack->suspend();
}

// Frames with locals in memory (their addresses are taken) and in WebAssembly locals, so that
// both halves of a suspended stack matter.
[[gnu::noinline]] int nested(int depth, int i)
{
	volatile int local[8];
	for (int k = 0; k < 8; ++k) {
		local[k] = i * 10 + k + depth;
	}
	int below = 0;
	if (depth > 0) {
		below = nested(depth - 1, i);
	} else {
		++hand_overs;
		hand_over(i);
	}
	int sum = below;
	for (int k = 0; k < 8; ++k) {
		sum += local[k];
	}
	return sum;
}

int expected_sum(int i)
{
	int sum = 0;
	for (int depth = 0; depth <= 6; ++depth) {
		for (int k = 0; k < 8; ++k) {
			sum += i * 10 + k + depth;
		}
	}
	return sum;
}

struct Count {
	int to = 0;
	int wrong = 0;
	bool throws = false;
};

void count(void* arg)
{
	auto& c = *static_cast<Count*>(arg);
	for (int i = 0; i < c.to; ++i) {
		if (nested(6, i) != expected_sum(i)) {
			++c.wrong;
		}
	}
	if (c.throws) {
		throw std::runtime_error("escaped");
	}
}

} // namespace

int main()
{
	machine::ProgramStack program;
	stack = &program;
	check(machine::ProgramStack::can_snapshot(), "the web build keeps stacks");
	check(!program.on_program(), "the host is not on the program's stack");

	// Hand-overs 0 to 11, a snapshot at 3 put back at 7 twice, the host sleeping at each.
	Count c{12};
	std::vector<int> seen;
	machine::ProgramStack::Snapshot at3;
	int restores = 0;
	program.start(count, &c);
	while (!program.finished()) {
		seen.push_back(handed);
		emscripten_sleep(0);
		if (handed == 3 && restores == 0) {
			program.save(at3);
		}
		if (handed == 7 && restores < 2) {
			++restores;
			program.restore(at3);
		}
		program.resume();
	}
	const std::vector<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7, 8, 9, 10, 11};
	check(seen == expected, "the run goes on from the snapshot's hand-over each time it is put back");
	check(c.wrong == 0, "every frame's locals are as they were");
	check(at3.bytes() > 0, "a snapshot holds the stack in use");
	std::printf("snapshot: %zu bytes\n", at3.bytes());

	// A copy of a snapshot puts its run back too, even once that run has ended and another
	// has begun on the same stack.
	const machine::ProgramStack::Snapshot copy = at3;
	Count again{12};
	seen.clear();
	bool put_back = false;
	program.start(count, &again);
	while (!program.finished()) {
		seen.push_back(handed);
		if (handed == 9 && !put_back) {
			put_back = true;
			program.restore(copy);
		}
		program.resume();
	}
	const std::vector<int> again_expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 4, 5, 6, 7, 8, 9, 10, 11};
	check(seen == again_expected, "a copied snapshot goes back into a later run");
	check(c.wrong == 0 && again.wrong == 0, "the frames put back are the first run's");

	// An exception that escapes the program is thrown again on the host's stack.
	Count throwing{2, 0, true};
	program.start(count, &throwing);
	bool caught = false;
	try {
		while (!program.finished()) {
			program.resume();
		}
	} catch (const std::runtime_error&) {
		caught = true;
	}
	check(caught, "an escaping exception reaches the host");
	check(program.finished(), "the run that threw has finished");

	std::printf("%d failed\n", failures);
	// The status of a main that slept is not main's return value: exit says it.
	std::exit(failures);
}
