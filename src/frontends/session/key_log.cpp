/*
 * Passes keys on to the machine and, while enabled, notes each with its time, so that save can
 * write them as a key script.
 */
#include "frontends/session/key_log.h"

#include <algorithm>

#include "frontends/outputs/file_output.h"

namespace frontends {

void KeyLog::type(machine::Machine& machine, const machine::KeyPress& key)
{
	if (enabled_) {
		keys_.push_back({key, machine.now()});
	}
	machine.type_key(key, machine.now());
}

void KeyLog::type_at(machine::Machine& machine, const machine::KeyPress& key, machine::Ticks at)
{
	if (enabled_) {
		// A time already past is logged as now.
		keys_.push_back({key, std::max(at, machine.now())});
	}
	machine.type_key(key, at);
}

std::string KeyLog::save(const std::string& path) const
{
	std::vector<ScriptedKey> in_order = keys_;
	// type_at may log a later key first; keys of equal time keep their order.
	std::stable_sort(in_order.begin(), in_order.end(),
		[](const ScriptedKey& a, const ScriptedKey& b) { return a.at < b.at; });
	return write_file(path, frontends::format_key_script(in_order));
}

} // namespace frontends
