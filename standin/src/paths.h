// Windows-style names on POSIX: either separator between directories.
#pragma once

#include <string>

namespace standin {

// The name with every '\' turned into '/'.
std::string posix_path(const char *name);

} // namespace standin
