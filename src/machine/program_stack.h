#pragma once
// The program's own stack. The machine runs the program on it and calls the front end from
// the host's stack: at a frame's hand-over (and for console output and the key questions)
// the program suspends, the host makes the call and resumes it. So while a front end runs,
// this stack holds only the program's and the machine's frames, suspended, and it can be kept
// as a value (its used bytes and its saved context) and put back later at the same addresses,
// the run then going on from the point it was kept at.
//
// Natively a stack mmap'ed for it, switched to and from by pushing and popping the registers
// a call keeps on x86-64 and by ucontext elsewhere (program_stack.cpp); in the web build an
// emscripten fiber, whose suspended calls Asyncify keeps as data (program_stack_web.cpp).

#include <cstddef>
#include <memory>

namespace machine {

class ProgramStack {
public:
	class Snapshot;

	ProgramStack();
	~ProgramStack();
	ProgramStack(const ProgramStack&) = delete;
	ProgramStack& operator=(const ProgramStack&) = delete;

	// Host side. start runs entry(arg) on the program's stack until it suspends or returns;
	// resume runs it on from where it suspended until it suspends again or returns. An
	// exception that escapes entry is thrown again here, on the host's stack.
	void start(void (*entry)(void*), void* arg);
	void resume();
	// Entry has returned, or was never started.
	bool finished() const;

	// Program side: back to the host, until it resumes.
	void suspend();
	// Whether the caller runs on the program's stack.
	bool on_program() const;

	// Whether this build can keep a suspended stack.
	static bool can_snapshot();
	// The suspended stack: its bytes in use and the context it resumes from. Host side only.
	void save(Snapshot& into) const;
	// Puts a snapshot of this same stack back: the next resume returns from the suspend in
	// which it was saved.
	void restore(const Snapshot& from);

	struct State;

private:
	std::unique_ptr<State> state_;
};

class ProgramStack::Snapshot {
public:
	Snapshot();
	~Snapshot();
	Snapshot(Snapshot&&) noexcept;
	Snapshot& operator=(Snapshot&&) noexcept;
	Snapshot(const Snapshot&);
	Snapshot& operator=(const Snapshot&);

	// The memory it holds.
	std::size_t bytes() const;

	struct Saved;

private:
	friend class ProgramStack;
	std::unique_ptr<Saved> saved_;
};

} // namespace machine
