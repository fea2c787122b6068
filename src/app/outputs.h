#pragma once
// The files a run will write, as the command line named them, for checking before it starts.

#include <vector>

#include "app/options.h"
#include "frontends/outputs/output_check.h"

namespace app {

std::vector<frontends::NamedOutput> outputs(const Options& options);

} // namespace app
