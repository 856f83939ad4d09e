// The host process in the native and web builds: the C library's environment (in the web build, the
// one the page gives the program), standard error, and exit.
#include "host_process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

bool environment(const char *name, char *value, size_t size) {
    const char *found = std::getenv(name);
    if (found == nullptr || std::strlen(found) >= size) return false;
    std::strcpy(value, found);
    return true;
}

void report_line(const char *text) {
    std::fprintf(stderr, "%s\n", text);
}

void end_program(int status) {
    std::exit(status);
}

} // namespace platform
