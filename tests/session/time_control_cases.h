#pragma once
// The time controls as a person uses them, one table for every front end: a key script (or
// none), what the person does at which frame, and what follows: the frames the run shows
// while paused and whether each is said to be in the past, the status it ends with, the keys
// it keeps and how many times it is run from power-on again. The native live run and the
// page's module each play every case.

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/text/seconds.h"
#include "machine/clock.h"

namespace time_control_cases {

constexpr std::uint16_t Left = 0x4BE0;
constexpr std::uint16_t Right = 0x4DE0;
constexpr std::uint16_t Home = 0x47E0;
constexpr std::uint16_t Space = 0x3920;
constexpr std::uint16_t Enter = 0x1C0D;
constexpr std::uint16_t A = 0x1E61;
constexpr std::uint16_t X = 0x2D78;
constexpr std::uint16_t CtrlC = 0x2E03;

struct Act {
	enum class Kind {
		PauseAt,  // the host's pause, as frame is on screen
		TypeAt,   // a key for the PC, as frame is on screen and the run goes on
		TypeNext, // a key for the PC, at the next frame shown as the run goes on
		Press,    // while paused, a key meant for the PC (Shift held or not)
		Resume,   // while paused, the host's pause key again
	};
	Kind kind;
	std::uint64_t frame = 0;
	std::uint16_t word = 0;
	bool shifted = false;
};

inline Act pause_at(std::uint64_t frame) { return {Act::Kind::PauseAt, frame}; }
inline Act type_at(std::uint64_t frame, std::uint16_t word) { return {Act::Kind::TypeAt, frame, word}; }
inline Act type_next(std::uint16_t word) { return {Act::Kind::TypeNext, 0, word}; }
inline Act press(std::uint16_t word, bool shifted = false) { return {Act::Kind::Press, 0, word, shifted}; }
inline Act resume() { return {Act::Kind::Resume}; }

struct Case {
	const char* name;
	const char* script; // nullptr: the keys are the person's
	std::vector<Act> acts;
	std::vector<std::uint64_t> landings; // the frames shown while paused, in order
	std::vector<bool> past;              // whether each says it is before the furthest frame
	int status;
	std::vector<std::uint16_t> keys; // the keys kept, in the order of their times
	int reruns;
};

// The fade-in begins as the Enter at 1 s is read, in frame 70; the Space at 3 s ends it.
inline const std::vector<Case>& cases()
{
	static const char* const show = "Enter@1 Space@3 Space@5 x@8";
	static const std::vector<std::uint16_t> show_keys{Enter, Space, Space, X};
	// The first Space at the very tick frame 150 is handed over: a key of frame 150 itself.
	static const std::string space_at_150
		= "Enter@1 Space@" + frontends::format_seconds_exactly(machine::frame_start(150)) + " Space@5 x@8";
	// The first Space at the very tick of frame 280, where the run keeps a checkpoint.
	static const std::string space_at_280
		= "Enter@1 Space@" + frontends::format_seconds_exactly(machine::frame_start(280)) + " Space@6 x@9";
	static const std::vector<Case> all{
		{"a second back, then forward", show, {pause_at(150), press(Left, true), press(Right, true), press(A)},
			{150, 80, 150}, {false, true, false}, 'x', show_keys, 1},
		{"three frames back and three forward", show,
			{pause_at(150), press(Left), press(Left), press(Left), press(Right), press(Right), press(Right), press(A)},
			{150, 149, 148, 147, 148, 149, 150}, {false, true, true, true, true, true, false}, 'x', show_keys, 3},
		// Home at frame 0 has nowhere to go; going on from there keeps the whole script.
		{"Home, and Home twice", show, {pause_at(150), press(Home), press(Home), press(Home), press(A)}, {150, 70, 0},
			{false, true, true}, 'x', show_keys, 2},
		{"stepping past the furthest frame", show, {pause_at(150), press(Right), press(Right), press(Right, true), press(A)},
			{150, 151, 152, 222}, {false, false, false, false}, 'x', show_keys, 0},
		// From a past frame, steps forward reach the furthest frame (no longer past) and go on
		// beyond it in the same run.
		{"from a past frame forward past the furthest", show,
			{pause_at(150), press(Left), press(Right), press(Right), press(A)}, {150, 149, 150, 151},
			{false, true, false, false}, 'x', show_keys, 1},
		{"from a past frame a second forward past the furthest", show,
			{pause_at(150), press(Left), press(Right, true), press(A)}, {150, 149, 219}, {false, true, false}, 'x',
			show_keys, 1},
		// The key that ends the pause is not typed; the script's keys after frame 99 are.
		{"going on from a past frame, scripted keys after it", show, {pause_at(100), press(Left), press(A)}, {100, 99},
			{false, true}, 'x', show_keys, 1},
		// The Space typed as frame 100 was on screen ended the fade-in; going on from frame
		// 100 drops it, and the run goes on from there as if it never came.
		{"going on from the frame a key was typed in", nullptr,
			{type_at(20, Enter), type_at(100, Space), pause_at(170), press(Left, true), resume(), type_next(CtrlC)},
			{170, 100}, {false, true}, 130, {Enter, CtrlC}, 2},
		// Going on from frame 150 keeps the script's key at its very start, which ends the
		// fade-in there as before.
		{"going on from the frame a scripted key comes at", space_at_150.c_str(),
			{pause_at(151), press(Left), press(A)}, {151, 150}, {false, true}, 'x', show_keys, 1},
		// Going back to frame 299 takes the run up from the checkpoint at frame 280: the key
		// typed at its very tick is in it, and is not typed a second time.
		{"going back past a checkpoint taken at the tick of a scripted key", space_at_280.c_str(),
			{pause_at(300), press(Left), press(A)}, {300, 299}, {false, true}, 'x', show_keys, 1},
		// After going on from frame 230, frame 260 is new, though before the old furthest
		// (300): not in the past, and ending the pause there runs nothing again.
		{"pausing after going on, before the old furthest frame", nullptr,
			{type_at(20, Enter), pause_at(300), press(Left, true), resume(), pause_at(260), resume(), type_next(CtrlC)},
			{300, 230, 260}, {false, true, false}, 130, {Enter, CtrlC}, 1},
	};
	return all;
}

} // namespace time_control_cases
