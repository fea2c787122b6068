// The show's hot path on a stand-in PC, in the two ways a sequential program can run under a
// browser's frame loop: as plain code that Asyncify suspends, or as C++ coroutines. Each frame
// the program waits for the retrace, rotates the palette and uploads it: 1,024 port
// accesses, and the program gives control back to the page at every frame it crosses.
//
// Built three times: HOT_PATH_COROUTINES (coroutines), with -s ASYNCIFY (page_yield
// suspends), and plainly (page_yield returns at once: the cost of the work alone).
// hot_path.mjs runs them.

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>

#if defined(HOT_PATH_COROUTINES)
#include <experimental/coroutine>
#endif

namespace {

constexpr std::uint64_t TicksPerFrame = 1'796'000;
constexpr std::uint64_t VsyncTicks = 8'000;
constexpr std::uint64_t IoTicks = 430;

// The stand-in: a clock, the DAC, and a frame at every multiple of TicksPerFrame, where the
// vertical retrace begins.
struct StandIn {
	std::uint64_t now = 0;
	std::uint64_t frames = 0;
	std::uint8_t dac[768] = {};
	int dac_index = 0;
};

StandIn pc;
std::uint8_t palette[768];

// Lets a port access's time pass; true when a frame was composed meanwhile.
bool advance()
{
	const std::uint64_t before = pc.now / TicksPerFrame;
	pc.now += IoTicks;
	if (pc.now / TicksPerFrame != before) {
		++pc.frames;
		return true;
	}
	return false;
}

std::uint8_t input_status()
{
	return pc.now % TicksPerFrame < VsyncTicks ? 0x08 : 0x00;
}

void dac_out(std::uint16_t port, std::uint8_t value)
{
	if (port == 0x3C8) {
		pc.dac_index = value * 3;
	} else {
		pc.dac[pc.dac_index] = value;
		pc.dac_index = (pc.dac_index + 1) % 768;
	}
}

void rotate()
{
	std::uint8_t first[3] = {palette[3], palette[4], palette[5]};
	for (int i = 3; i < 765; ++i) {
		palette[i] = palette[i + 3];
	}
	palette[765] = first[0];
	palette[766] = first[1];
	palette[767] = first[2];
}

// Once, however many runs follow: a run goes on from where the last one stopped.
void fill_palette()
{
	static bool filled = false;
	for (int i = 0; i < 768 && !filled; ++i) {
		palette[i] = static_cast<std::uint8_t>(i % 64);
	}
	filled = true;
}

unsigned checksum()
{
	unsigned sum = 0;
	for (const std::uint8_t v : pc.dac) {
		sum = sum * 31 + v;
	}
	return sum;
}

} // namespace

#if !defined(HOT_PATH_COROUTINES)

// Returns at the page's next turn (with Asyncify), or at once.
extern "C" void page_yield();

namespace {

void port_out(std::uint16_t port, std::uint8_t value)
{
	dac_out(port, value);
	if (advance()) {
		page_yield();
	}
}

std::uint8_t port_in()
{
	const std::uint8_t value = input_status();
	if (advance()) {
		page_yield();
	}
	return value;
}

void wait_retrace()
{
	while ((port_in() & 0x08) == 0) {
	}
	while ((port_in() & 0x08) != 0) {
	}
}

void upload()
{
	port_out(0x3C8, 0);
	for (const std::uint8_t v : palette) {
		port_out(0x3C9, v);
	}
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE unsigned run(int frames)
{
	fill_palette();
	while (pc.frames < static_cast<std::uint64_t>(frames)) {
		wait_retrace();
		rotate();
		upload();
	}
	return checksum();
}

#else

namespace {

namespace co = std::experimental;

co::coroutine_handle<> suspended;

// A coroutine that runs when awaited and resumes its awaiter when it ends.
struct Task {
	struct promise_type {
		co::coroutine_handle<> continuation;

		Task get_return_object() { return Task{co::coroutine_handle<promise_type>::from_promise(*this)}; }
		co::suspend_always initial_suspend() noexcept { return {}; }
		struct Final {
			bool await_ready() noexcept { return false; }
			co::coroutine_handle<> await_suspend(co::coroutine_handle<promise_type> h) noexcept
			{
				const co::coroutine_handle<> next = h.promise().continuation;
				return next ? next : co::noop_coroutine();
			}
			void await_resume() noexcept {}
		};
		Final final_suspend() noexcept { return {}; }
		void return_void() {}
		void unhandled_exception() { std::abort(); }
	};

	explicit Task(co::coroutine_handle<promise_type> h) : handle(h) {}
	Task(Task&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
	Task(const Task&) = delete;
	~Task()
	{
		if (handle) {
			handle.destroy();
		}
	}

	bool await_ready() { return false; }
	co::coroutine_handle<> await_suspend(co::coroutine_handle<> awaiting)
	{
		handle.promise().continuation = awaiting;
		return handle;
	}
	void await_resume() {}

	co::coroutine_handle<promise_type> handle;
};

// A port access: suspends its caller only when a frame was composed during it.
struct PortAccess {
	bool frame;
	std::uint8_t value;
	bool await_ready() const { return !frame; }
	void await_suspend(co::coroutine_handle<> h) { suspended = h; }
	std::uint8_t await_resume() const { return value; }
};

PortAccess port_out(std::uint16_t port, std::uint8_t value)
{
	dac_out(port, value);
	return {advance(), 0};
}

PortAccess port_in()
{
	const std::uint8_t value = input_status();
	return {advance(), value};
}

Task wait_retrace()
{
	while ((co_await port_in() & 0x08) == 0) {
	}
	while ((co_await port_in() & 0x08) != 0) {
	}
}

Task upload()
{
	co_await port_out(0x3C8, 0);
	for (const std::uint8_t v : palette) {
		co_await port_out(0x3C9, v);
	}
}

Task program(int frames)
{
	while (pc.frames < static_cast<std::uint64_t>(frames)) {
		co_await wait_retrace();
		rotate();
		co_await upload();
	}
}

Task* running = nullptr;

} // namespace

// Starts the program; it runs until its first frame. Then resume() runs it to the next one,
// and returns false once it has ended.
extern "C" EMSCRIPTEN_KEEPALIVE void start(int frames)
{
	fill_palette();
	running = new Task(program(frames));
	suspended = running->handle;
}

extern "C" EMSCRIPTEN_KEEPALIVE int resume()
{
	co::coroutine_handle<> next = suspended;
	suspended = nullptr;
	next.resume();
	return running->handle.done() ? 0 : 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE unsigned result()
{
	return checksum();
}

#endif
