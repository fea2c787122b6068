// The window as the program sees it: whether there is a display, and the run in a window,
// which loads the window's module (window_run.h) on first use. The module is looked for in
// the package's library folder relative to the program, then beside it (a build tree), so
// that neither an installed program nor a built one needs to be told where it is.

#include "frontends/window/window.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "frontends/window/window_run.h"

namespace window {

namespace {

// The folders the module may be in, the installed one first.
std::vector<std::filesystem::path> module_candidates()
{
	std::error_code error;
	const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
	const std::filesystem::path folder = error ? std::filesystem::path(".") : program.parent_path();
	return {(folder / PALETTE_SHOW_WINDOW_MODULE_DIR / PALETTE_SHOW_WINDOW_MODULE).lexically_normal(),
		folder / PALETTE_SHOW_WINDOW_MODULE};
}

// The module's entry, loaded once; null with why not in error.
ModuleRun* module_entry(std::string& error)
{
	static ModuleRun* entry = nullptr;
	static std::string why_not;
	static bool tried = false;
	if (!std::exchange(tried, true)) {
		const std::vector<std::filesystem::path> candidates = module_candidates();
		why_not = "cannot open a window: its module is not installed (no " + candidates.front().string() + ")";
		for (const std::filesystem::path& candidate : candidates) {
			if (::access(candidate.c_str(), F_OK) != 0) {
				continue;
			}
			// Loaded for good, as SDL's own handlers may run at the exit of the process; and into
			// the global scope, as a library linked in would be, so that a library preloaded to
			// watch SDL's calls finds SDL's own behind them (bench/first_present.cpp).
			void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_GLOBAL);
			if (module == nullptr) {
				why_not = std::string("cannot open a window: ") + ::dlerror();
				break;
			}
			entry = reinterpret_cast<ModuleRun*>(::dlsym(module, ModuleEntry));
			if (entry == nullptr) {
				why_not = "cannot open a window: " + candidate.string() + " is not the window's module";
			}
			break;
		}
	}
	error = why_not;
	return entry;
}

} // namespace

bool display_available()
{
	for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
		const char* value = std::getenv(variable);
		if (value != nullptr && *value != '\0') {
			return true;
		}
	}
	return false;
}

Outcome run(const frontends::RunSettings& settings, const Options& options, const machine::ProgramEntry& program)
{
	Outcome outcome;
	// Without a display, the module has nothing to open: that is the answer, loaded or not.
	if (!display_available()) {
		outcome.error = NoDisplay;
		return outcome;
	}
	ModuleRun* entry = module_entry(outcome.error);
	if (entry == nullptr) {
		return outcome;
	}
	entry(settings, options, program, outcome);
	return outcome;
}

} // namespace window
