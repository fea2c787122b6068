#pragma once
// What the web page gives the front end: its clock, its animation frames to sleep until, the
// keys it saw, and a place to put the picture. In the browser the sleeps hand control back
// to the page (the program's stack is saved and later restored), so the plain sequential
// program runs under the page's frame loop; tests give a page of their own.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "frontends/session/key_script.h"

#include "machine/bios/keyboard.h"
#include "machine/clock.h"

namespace web {

// A key press as the page saw it, or a request of the page's own: go on after a pause, take a
// screenshot, show one more frame and pause again, go to a frame (run on as fast as it goes
// to a later one, or from power-on again to an earlier one) and pause there, or a key of the
// time controls from the page's buttons, which steps whether paused or not, or the speed
// chosen on the page.
struct PageInput {
	enum class Kind { Key, Resume, Screenshot, Step, Advance, TimeKey, Speed };
	Kind kind = Kind::Key;
	std::string code;           // KeyboardEvent.code
	std::string key;            // KeyboardEvent.key, UTF-8
	std::uint8_t modifiers = 0; // web::Modifier bits
	std::uint64_t frame = 0;    // Advance: the frame to pause at; Speed: fourths of real time
};

// The speeds the page offers, in fourths of real time: slow motion at a quarter and a half,
// real time, twice and four times as fast.
constexpr int SlowestQuarters = 1;
constexpr int FastestQuarters = 16;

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
	// The program tested for a key, or waited in a key read, since the frame before: a key
	// typed now is one it waits for.
	bool waiting_for_key = false;
	// The text screen's characters, as frontends::screen_text gives them (empty in mode
	// 13h): what the page tells screen readers the picture shows. Valid until the next call.
	std::string_view text;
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

	// How fast the PC runs, fast forward or the speed chosen, in fourths of real time: 4 is
	// real time, 1 a quarter of it.
	virtual void rate(int /*quarters*/) {}

	// The PC has fallen behind real time (the host too slow or too busy for it: frames came
	// late, or the time lost was given up), or keeps up again for a second now.
	virtual void behind(bool /*on*/) {}

	// A key reached the machine at emulated time at, as frame was on screen: from the page's
	// keyboard, or from the key script (scripted).
	virtual void key_typed(
		const machine::KeyPress& /*key*/, machine::Ticks /*at*/, std::uint64_t /*frame*/, bool /*scripted*/)
	{
	}

	// The run goes back to an earlier frame that no checkpoint of this run precedes (frame 0):
	// the page runs the program again
	// from power-on with the keys of its keyboard typed so far (Options::replay) to frame, as
	// fast as it goes, and pauses there (Options::go_to). Any later frame is reached in the
	// run, and the page only sees it arrive.
	virtual void go_back(std::uint64_t /*frame*/) {}

	// The pause ends on a past frame that keys of the keyboard came after: the run goes on
	// from frame with only kept (the later keys dropped), run again from power-on to it and
	// resumed there.
	virtual void go_on(std::uint64_t /*frame*/, std::span<const frontends::ScriptedKey> /*kept*/) {}

	// As go_on, but in this run, taken up again from a checkpoint: the keys of the keyboard
	// are now only kept, and frame is the furthest.
	virtual void keys_kept(std::uint64_t /*frame*/, std::span<const frontends::ScriptedKey> /*kept*/) {}

	// The pause ended and the run goes on from frame, in this run: it is the furthest frame
	// now.
	virtual void went_on(std::uint64_t /*frame*/) {}

	// A phase of the run begins at this frame (the program set a mode, read a key, or found
	// one waiting after finding none).
	virtual void phase_started(std::uint64_t /*frame*/) {}

	// The screenshot asked for: the picture on the page as a PNG file's bytes, as the
	// window's screenshot key writes it, and the emulated time it was shown at.
	virtual void screenshot(std::string_view /*png*/, machine::Ticks /*time*/) {}
};

} // namespace web
