#pragma once
// What one run of the emulated PC is asked to do, whatever front end shows it: the machine's
// speed, the keys to type, when to give up waiting for keys, and the files to write.

#include <optional>
#include <string>
#include <vector>

#include "frontends/session/key_script.h"
#include "frontends/record/recorder.h"
#include "machine/machine.h"

namespace frontends {

struct Screenshot {
	machine::Ticks at;
	std::string path;
};

// A headless run ends a program still waiting for a key this long after its start once no
// keys are left, unless told otherwise.
constexpr machine::Ticks DefaultMaxTime = 600 * machine::TicksPerSecond;

struct RunSettings {
	machine::Config machine;
	// Typed at their emulated times; in a live front end the keyboard works as well.
	std::vector<ScriptedKey> keys;
	// With no keys left to type, a run waiting for a key past this time is ended. Unset: the
	// front end's own rule (headless: DefaultMaxTime; live front ends wait for a person).
	std::optional<machine::Ticks> max_time;
	std::string trace_path;
	std::vector<Screenshot> screenshots;
	std::string dump_vram_path;
	// The frames shown in a stretch of the run, to a GIF, APNG or raw video file.
	record::Settings record;
	// Where to save the keys pressed, as a key script; empty: nowhere.
	std::string save_keys_path;
	// Where to write the picture of the whole run's palette at the end; empty: nowhere.
	std::string palettogram_path;
	// Where the screenshot key's pictures go, and the recording key's without --record.
	std::string screenshot_directory = ".";
};

} // namespace frontends
