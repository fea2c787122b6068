#include "app/outputs.h"

#include "frontends/common/session.h"

namespace app {

std::vector<frontends::NamedOutput> outputs(const Options& options)
{
	std::vector<frontends::NamedOutput> named = frontends::outputs_of(options.run);
	// The folder the window's screenshot key writes into, when one was named and the window
	// may be the front end.
	const bool window = options.front_end == FrontEndChoice::Window || options.front_end == FrontEndChoice::Automatic;
	if (window && options.run.screenshot_directory != ".") {
		named.push_back({"--screenshot-dir " + options.run.screenshot_directory, options.run.screenshot_directory,
			true});
	}
	return named;
}

} // namespace app
