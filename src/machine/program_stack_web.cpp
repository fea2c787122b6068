// The program's own stack in the web build: an emscripten fiber. Under Asyncify a suspended
// call stack is data: the program's frames that live in linear memory are on its C stack
// (a buffer here), and the rest of each frame (its WebAssembly locals and where it was) is
// what Asyncify unwound into the fiber's own buffer when it switched away. Both stay at
// fixed addresses, so a snapshot is their bytes in use and the fiber's record, and putting
// them back makes the next switch to the program rewind into the frames as they were.
//
// The host side may sleep through Asyncify too (the page's frame loop): that unwinds the
// host's frames into a buffer of Asyncify's own, which has nothing to do with these.
#include "machine/program_stack.h"

#include <emscripten/fiber.h>

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace machine {

namespace {

// Room for the program's and the machine's frames that live in memory (a frame being handed
// over, about 1 KB, is the largest), with a wide margin.
constexpr std::size_t StackBytes = std::size_t{256} << 10;
// What Asyncify saves of a suspended call stack: the locals of every call in it, a few
// hundred bytes for the deepest the program goes, and the host's the same.
constexpr std::size_t UnwindBytes = std::size_t{64} << 10;

} // namespace

struct ProgramStack::State {
	alignas(16) std::uint8_t stack[StackBytes];
	alignas(16) std::uint8_t program_unwound[UnwindBytes];
	alignas(16) std::uint8_t host_unwound[UnwindBytes];
	emscripten_fiber_t program{};
	emscripten_fiber_t host{};
	bool finished = true;
	bool on_program = false;
	void (*entry)(void*) = nullptr;
	void* arg = nullptr;
	std::exception_ptr escaped;
};

struct ProgramStack::Snapshot::Saved {
	emscripten_fiber_t fiber{};
	std::vector<std::uint8_t> stack;    // from the fiber's stack pointer to its base
	std::vector<std::uint8_t> unwound;  // Asyncify's data, from its start to where it got
};

} // namespace machine

// The fiber's first function. It catches whatever escapes the program, to be thrown again on
// the host's stack; a C name, because the web build lets only the functions it names catch.
extern "C" [[gnu::noinline]] void palette_show_program_stack_entry(void* state)
{
	auto& s = *static_cast<machine::ProgramStack::State*>(state);
	try {
		s.entry(s.arg);
	} catch (...) {
		s.escaped = std::current_exception();
	}
	s.finished = true;
	s.on_program = false;
	// Never resumed: the fiber's frames are done with.
	emscripten_fiber_swap(&s.program, &s.host);
	std::abort();
}

namespace machine {

namespace {

void to_program(ProgramStack::State& s)
{
	s.on_program = true;
	emscripten_fiber_swap(&s.host, &s.program);
	s.on_program = false;
	if (s.escaped) {
		std::rethrow_exception(std::exchange(s.escaped, nullptr));
	}
}

} // namespace

ProgramStack::ProgramStack() : state_(std::make_unique<State>()) {}

ProgramStack::~ProgramStack() = default;

void ProgramStack::start(void (*entry)(void*), void* arg)
{
	State& s = *state_;
	assert(!s.on_program);
	s.entry = entry;
	s.arg = arg;
	s.finished = false;
	emscripten_fiber_init_from_current_context(&s.host, s.host_unwound, sizeof s.host_unwound);
	emscripten_fiber_init(&s.program, palette_show_program_stack_entry, &s, s.stack, sizeof s.stack,
		s.program_unwound, sizeof s.program_unwound);
	to_program(s);
}

void ProgramStack::resume()
{
	State& s = *state_;
	assert(!s.on_program && !s.finished);
	to_program(s);
}

bool ProgramStack::finished() const
{
	return state_->finished;
}

void ProgramStack::suspend()
{
	State& s = *state_;
	assert(s.on_program);
	s.on_program = false;
	emscripten_fiber_swap(&s.program, &s.host);
	s.on_program = true;
}

bool ProgramStack::on_program() const
{
	return state_->on_program;
}

bool ProgramStack::can_snapshot()
{
	return true;
}

void ProgramStack::save(Snapshot& into) const
{
	const State& s = *state_;
	assert(!s.on_program && !s.finished);
	if (!into.saved_) {
		into.saved_ = std::make_unique<Snapshot::Saved>();
	}
	Snapshot::Saved& saved = *into.saved_;
	saved.fiber = s.program;
	const auto* from = static_cast<const std::uint8_t*>(s.program.stack_ptr);
	const auto* base = static_cast<const std::uint8_t*>(s.program.stack_base);
	saved.stack.assign(from, base);
	const auto* unwound_to = static_cast<const std::uint8_t*>(s.program.asyncify_data.stack_ptr);
	saved.unwound.assign(s.program_unwound, unwound_to);
}

void ProgramStack::restore(const Snapshot& from)
{
	State& s = *state_;
	assert(!s.on_program && from.saved_);
	const Snapshot::Saved& saved = *from.saved_;
	assert(saved.fiber.stack_base == s.program.stack_base && "a snapshot goes back into the stack it was taken of");
	std::memcpy(static_cast<std::uint8_t*>(saved.fiber.stack_ptr), saved.stack.data(), saved.stack.size());
	std::memcpy(s.program_unwound, saved.unwound.data(), saved.unwound.size());
	s.program = saved.fiber;
	s.finished = false;
}

ProgramStack::Snapshot::Snapshot() = default;
ProgramStack::Snapshot::~Snapshot() = default;
ProgramStack::Snapshot::Snapshot(Snapshot&&) noexcept = default;
ProgramStack::Snapshot& ProgramStack::Snapshot::operator=(Snapshot&&) noexcept = default;

ProgramStack::Snapshot::Snapshot(const Snapshot& other)
	: saved_(other.saved_ ? std::make_unique<Saved>(*other.saved_) : nullptr)
{
}

ProgramStack::Snapshot& ProgramStack::Snapshot::operator=(const Snapshot& other)
{
	saved_ = other.saved_ ? std::make_unique<Saved>(*other.saved_) : nullptr;
	return *this;
}

std::size_t ProgramStack::Snapshot::bytes() const
{
	return saved_ ? sizeof(Saved) + saved_->stack.size() + saved_->unwound.size() : 0;
}

} // namespace machine
