#include "machine/program_stack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#include <valgrind/valgrind.h>
#define PALETTE_SHOW_VALGRIND 1
#endif

#if defined(__SANITIZE_ADDRESS__)
#define PALETTE_SHOW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PALETTE_SHOW_ASAN 1
#endif
#endif
#ifdef PALETTE_SHOW_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace machine {

namespace {

// Room for the program, the machine and the observers they call; the pages are only
// committed as they are touched. A sanitizer's frames are several times larger.
#ifdef PALETTE_SHOW_ASAN
constexpr std::size_t StackBytes = std::size_t{8} << 20;
#else
constexpr std::size_t StackBytes = std::size_t{1} << 20;
#endif

#ifdef PALETTE_SHOW_VALGRIND
// Below a suspended stack's pointer: what the switch to it writes there.
constexpr std::size_t SwitchRoom = 256;
#endif

#if defined(__x86_64__)
// A suspended context is its stack pointer: the switch pushes the registers a call keeps
// (and the SSE and x87 control words) on the stack it leaves and pops them from the one it
// takes up, with no system call (ucontext's switches ask the kernel for the signal mask each
// time, a tenth of the whole show's time headless).
struct Context {
	void* sp = nullptr;
};
extern "C" void palette_show_switch_stacks(void** save_sp, void* load_sp);
asm(R"(
	.text
	.globl palette_show_switch_stacks
	.type palette_show_switch_stacks, @function
	.hidden palette_show_switch_stacks
palette_show_switch_stacks:
	pushq %rbp
	pushq %rbx
	pushq %r12
	pushq %r13
	pushq %r14
	pushq %r15
	subq $8, %rsp
	stmxcsr (%rsp)
	fnstcw 4(%rsp)
	movq %rsp, (%rdi)
	movq %rsi, %rsp
	ldmxcsr (%rsp)
	fldcw 4(%rsp)
	addq $8, %rsp
	popq %r15
	popq %r14
	popq %r13
	popq %r12
	popq %rbx
	popq %rbp
	ret
	.size palette_show_switch_stacks, .-palette_show_switch_stacks
)");

[[gnu::noinline]] void switch_context(Context& from, const Context& to)
{
	palette_show_switch_stacks(&from.sp, to.sp);
}

std::uint8_t* stack_pointer(const Context& context)
{
	return static_cast<std::uint8_t*>(context.sp);
}

// A context that starts entry on the stack ending at top, as the switch's pops find it.
Context fresh_context(std::uint8_t* top, void (*entry)())
{
	auto* slot = reinterpret_cast<std::uint64_t*>(reinterpret_cast<std::uintptr_t>(top) & ~std::uintptr_t{15});
	// entry begins as if called: its return address slot 16-byte aligned, and never used.
	*--slot = 0;
	*--slot = reinterpret_cast<std::uint64_t>(entry);
	for (int saved = 0; saved < 6; ++saved) {
		*--slot = 0; // rbp, rbx, r12-r15
	}
	// MXCSR with every exception masked, round to nearest; the x87 control word likewise.
	*--slot = 0x1F80 | (std::uint64_t{0x037F} << 32);
	return Context{slot};
}
#else
using Context = ucontext_t;

// Keeps the running context in from and goes to to; returns when from is taken up again.
// getcontext and setcontext do what swapcontext does, which AddressSanitizer warns of on
// standard error at its first use.
[[gnu::noinline]] void switch_context(ucontext_t& from, const ucontext_t& to)
{
	volatile bool back = false;
	getcontext(&from);
	if (!back) {
		back = true;
		setcontext(&to);
	}
}

// Where a suspended stack is in use from: its stack pointer as the switch kept it.
std::uint8_t* stack_pointer(const ucontext_t& context)
{
#if defined(__aarch64__)
	return reinterpret_cast<std::uint8_t*>(context.uc_mcontext.sp);
#else
#error "where a suspended context's stack pointer is kept is not known for this processor"
#endif
}
#endif

// Byte by byte through volatile pointers: AddressSanitizer poisons the gaps between a
// stack's variables, and a memcpy over them would be taken for an overflow.
__attribute__((no_sanitize("address"))) void copy(volatile std::uint8_t* to, const volatile std::uint8_t* from,
	std::size_t count)
{
	for (std::size_t i = 0; i < count; ++i) {
		to[i] = from[i];
	}
}

} // namespace

struct ProgramStack::State {
	std::uint8_t* mapping = nullptr;
	std::size_t page = 0;
	std::uint8_t* bottom = nullptr; // the lowest usable byte; the guard page is below it
	std::uint8_t* top = nullptr;
	Context program{};
	Context host{};
	bool finished = true;
	bool on_program = false;
	void (*entry)(void*) = nullptr;
	void* arg = nullptr;
	std::exception_ptr escaped;
#ifdef PALETTE_SHOW_VALGRIND
	unsigned valgrind_stack = 0;
#endif
#ifdef PALETTE_SHOW_ASAN
	const void* host_bottom = nullptr;
	std::size_t host_size = 0;
#endif
};

struct ProgramStack::Snapshot::Saved {
	std::uint8_t* from = nullptr;
	std::vector<std::uint8_t> bytes;
	Context context{};
};

namespace {

// The stack being started: its entry takes no arguments.
thread_local ProgramStack::State* starting = nullptr;

void to_program(ProgramStack::State& s)
{
#ifdef PALETTE_SHOW_ASAN
	void* fake_stack = nullptr;
	__sanitizer_start_switch_fiber(&fake_stack, s.bottom, static_cast<std::size_t>(s.top - s.bottom));
#endif
	s.on_program = true;
	switch_context(s.host, s.program);
#ifdef PALETTE_SHOW_ASAN
	__sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#endif
	s.on_program = false;
	if (s.escaped) {
		std::rethrow_exception(std::exchange(s.escaped, nullptr));
	}
}

void run_entry()
{
	ProgramStack::State& s = *starting;
#ifdef PALETTE_SHOW_ASAN
	__sanitizer_finish_switch_fiber(nullptr, &s.host_bottom, &s.host_size);
#endif
	try {
		s.entry(s.arg);
	} catch (...) {
		s.escaped = std::current_exception();
	}
	s.finished = true;
	s.on_program = false;
#ifdef PALETTE_SHOW_ASAN
	// This stack's frames are done with: nothing of them to keep.
	__sanitizer_start_switch_fiber(nullptr, s.host_bottom, s.host_size);
#endif
	Context done;
	switch_context(done, s.host);
	std::abort();
}

} // namespace

ProgramStack::ProgramStack() : state_(std::make_unique<State>())
{
	State& s = *state_;
	s.page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
	void* mapping = mmap(nullptr, StackBytes + s.page, PROT_READ | PROT_WRITE,
		MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
	if (mapping == MAP_FAILED) {
		std::abort();
	}
	s.mapping = static_cast<std::uint8_t*>(mapping);
	// A program that runs off the end of its stack faults there instead of writing below it.
	mprotect(s.mapping, s.page, PROT_NONE);
	s.bottom = s.mapping + s.page;
	s.top = s.bottom + StackBytes;
#ifdef PALETTE_SHOW_VALGRIND
	s.valgrind_stack = VALGRIND_STACK_REGISTER(s.bottom, s.top);
#endif
}

ProgramStack::~ProgramStack()
{
	State& s = *state_;
#ifdef PALETTE_SHOW_VALGRIND
	VALGRIND_STACK_DEREGISTER(s.valgrind_stack);
#endif
#ifdef PALETTE_SHOW_ASAN
	// Frames left suspended on it are never returned from.
	__asan_unpoison_memory_region(s.bottom, StackBytes);
#endif
	munmap(s.mapping, StackBytes + s.page);
}

void ProgramStack::start(void (*entry)(void*), void* arg)
{
	State& s = *state_;
	assert(!s.on_program);
	s.entry = entry;
	s.arg = arg;
	s.finished = false;
#ifdef PALETTE_SHOW_ASAN
	// A run before this one may have left frames on it that were never returned from.
	__asan_unpoison_memory_region(s.bottom, StackBytes);
#endif
#if defined(__x86_64__)
	s.program = fresh_context(s.top, run_entry);
#else
	getcontext(&s.program);
	s.program.uc_stack.ss_sp = s.bottom;
	s.program.uc_stack.ss_size = StackBytes;
	s.program.uc_link = nullptr;
	makecontext(&s.program, run_entry, 0);
#endif
	starting = &s;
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
#ifdef PALETTE_SHOW_ASAN
	void* fake_stack = nullptr;
	__sanitizer_start_switch_fiber(&fake_stack, s.host_bottom, s.host_size);
#endif
	switch_context(s.program, s.host);
#ifdef PALETTE_SHOW_ASAN
	__sanitizer_finish_switch_fiber(fake_stack, &s.host_bottom, &s.host_size);
#endif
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
	// Nothing below the stack pointer is in use: the switch keeps everything it needs in the
	// context, and the function that called it keeps nothing below it while it calls.
	saved.from = stack_pointer(s.program);
	assert(saved.from >= s.bottom && saved.from < s.top);
	saved.bytes.resize(static_cast<std::size_t>(s.top - saved.from));
	copy(saved.bytes.data(), saved.from, saved.bytes.size());
	saved.context = s.program;
}

void ProgramStack::restore(const Snapshot& from)
{
	State& s = *state_;
	assert(!s.on_program && from.saved_);
	const Snapshot::Saved& saved = *from.saved_;
#ifdef PALETTE_SHOW_ASAN
	// The frames put back are not those whose red zones the sanitizer marked: it checks them
	// no more, and the frames called from them mark their own.
	__asan_unpoison_memory_region(s.bottom, StackBytes);
#endif
#ifdef PALETTE_SHOW_VALGRIND
	// To Memcheck what lies below the stack pointer of the stack as it stands is no frame's:
	// the bytes put back are written now, and the switch back pushes its return address just
	// below them.
	VALGRIND_MAKE_MEM_UNDEFINED(saved.from - SwitchRoom, saved.bytes.size() + SwitchRoom);
#endif
	copy(saved.from, saved.bytes.data(), saved.bytes.size());
	// In place: a ucontext's pointer to its own floating-point state stays right.
	s.program = saved.context;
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
	if (this != &other) {
		saved_ = other.saved_ ? std::make_unique<Saved>(*other.saved_) : nullptr;
	}
	return *this;
}

std::size_t ProgramStack::Snapshot::bytes() const
{
	return saved_ ? saved_->bytes.size() + sizeof(Saved) : 0;
}

} // namespace machine
