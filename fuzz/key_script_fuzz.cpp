// The key-script parser with any text: it either gives presses, each a known key at a time
// below 10^7 s, or names a bad item that is part of the script.

#include <string_view>

#include "frontends/session/key_script.h"
#include "guarded.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const std::string_view script(reinterpret_cast<const char*>(data), size);
	const auto parsed = frontends::parse_key_script(script);
	if (const auto* error = std::get_if<frontends::ScriptError>(&parsed)) {
		fuzz::require(!error->item.empty() && !error->reason.empty());
		fuzz::require(script.find(error->item) != std::string_view::npos);
		return 0;
	}
	for (const auto& key : std::get<std::vector<frontends::ScriptedKey>>(parsed)) {
		fuzz::require(key.at < 10'000'000 * machine::TicksPerSecond);
		fuzz::require(!key.key.ctrl_break || key.key.word == 0);
	}
	return 0;
}
