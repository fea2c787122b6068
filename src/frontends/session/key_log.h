#pragma once
// The presses a person made in a live front end, each at the emulated time it reached the
// machine, saved as a key script: the headless runner then replays the same run exactly.

#include <string>
#include <vector>

#include "frontends/session/key_script.h"
#include "machine/machine.h"

namespace frontends {

class KeyLog {
public:
	// Types key into the machine now, and notes it if the log is on.
	void type(machine::Machine& machine, const machine::KeyPress& key);
	// The same for a key typed at an emulated time to come (a scripted one).
	void type_at(machine::Machine& machine, const machine::KeyPress& key, machine::Ticks at);

	void enable() { enabled_ = true; }
	// The keys of the run from now on (a run that went on from a past moment keeps fewer).
	void replace(std::vector<frontends::ScriptedKey> keys) { keys_ = std::move(keys); }
	const std::vector<frontends::ScriptedKey>& keys() const { return keys_; }

	// Writes the script to path, whole or not at all, the keys in the order of their times
	// (keys at one time in the order typed). Empty on success, else one line.
	std::string save(const std::string& path) const;

private:
	bool enabled_ = false;
	std::vector<frontends::ScriptedKey> keys_;
};

} // namespace frontends
