#include "app/outputs.h"

#include "frontends/session/session.h"

namespace app {

std::vector<frontends::NamedOutput> outputs(const Options& options)
{
	std::vector<frontends::NamedOutput> named = frontends::outputs_of(options.run);
	// The folder the screenshot key of the window or the terminal writes into, when one was
	// named and a live front end may be the one.
	const bool live = options.front_end != FrontEndChoice::Headless;
	if (live && options.run.screenshot_directory != ".") {
		named.push_back({"--screenshot-dir " + options.run.screenshot_directory, options.run.screenshot_directory,
			true});
	}
	return named;
}

} // namespace app
