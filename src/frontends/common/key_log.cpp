/*
 * Passes key presses on to the machine, noting each with the machine's time while enabled, and
 * saves them as a script.
 */
#include "frontends/common/key_log.h"

#include "frontends/common/file_output.h"

namespace frontends {

void KeyLog::type(machine::Machine& machine, const machine::KeyPress& key)
{
	if (enabled_) {
		keys_.push_back({key, machine.now()});
	}
	machine.type_key(key, machine.now());
}

std::string KeyLog::save(const std::string& path) const
{
	return write_file(path, frontends::format_key_script(keys_));
}

} // namespace frontends
