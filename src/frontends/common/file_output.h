#pragma once
// Files that appear whole or not at all: written beside the target under a temporary name
// and renamed over it at the end.

#include <string>
#include <string_view>

namespace frontends {

// Empty on success, else one line saying what failed.
std::string write_file_atomically(const std::string& path, std::string_view bytes);

} // namespace frontends
