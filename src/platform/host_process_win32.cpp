// The host process in the Windows build: the process's environment block, standard error of the C
// runtime and the debugger's output, and the C runtime's exit.
#include "host_process.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

bool environment(const char *name, char *value, size_t size) {
    // The process's block, not the runtime's copy: a host may have set it after the runtime started.
    DWORD n = GetEnvironmentVariableA(name, value, static_cast<DWORD>(size));
    return n != 0 && n < size;
}

void report_line(const char *text) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    char line[1100];
    std::snprintf(line, sizeof line, "%s\n", text);
    OutputDebugStringA(line);
}

void end_program(int status) {
    std::exit(status);
}

} // namespace platform
