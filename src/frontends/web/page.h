#pragma once
// What the web page gives the front end: its clock, its animation frames to sleep until, the
// keys it saw, and a place to put the picture. In the browser the sleeps hand control back
// to the page (the program's stack is saved and later restored), so the plain sequential
// program runs under the page's frame loop; tests give a page of their own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/clock.h"

namespace web {

// A key press as the page saw it, or the page's request to go on after a pause.
struct PageInput {
	enum class Kind { Key, Resume };
	Kind kind = Kind::Key;
	std::string code;           // KeyboardEvent.code
	std::string key;            // KeyboardEvent.key, UTF-8
	std::uint8_t modifiers = 0; // web::Modifier bits
};

// The newest frame as the page shows it: width x height pixels, 4 bytes each (red, green,
// blue, 255), rows top down.
struct Picture {
	const std::uint8_t* rgba = nullptr;
	int width = 0;
	int height = 0;
	std::uint64_t number = 0; // the machine's frame number
	machine::Ticks time = 0;  // its emulated time
	bool changed = false;     // the pixels differ from the last picture's
	bool graphics = false;    // mode 13h, else the text screen
};

class Page {
public:
	virtual ~Page() = default;

	// The page's clock, in nanoseconds.
	virtual std::int64_t now_ns() = 0;

	// Returns at the page's first animation frame at or after t.
	virtual void sleep_until(std::int64_t t_ns) = 0;

	// Returns when input is waiting.
	virtual void wait_for_input() = 0;

	// The oldest input not yet taken.
	virtual std::optional<PageInput> next_input() = 0;

	// The page presents the newest picture at its next animation frame; the pixels stay
	// valid until the next call.
	virtual void show(const Picture& picture) = 0;

	// Bytes the program wrote to standard output.
	virtual void console(std::string_view bytes) = 0;

	// The PC is paused (until the next key, or the page's resume) or runs again.
	virtual void paused(bool on) = 0;

	// How fast the PC runs: 1, or the fast-forward factor.
	virtual void speed(int times) = 0;
};

} // namespace web
