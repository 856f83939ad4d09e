// The host process as record and replay see it: the environment they are configured by, the one line
// a replay reports, and the end of the program a replay may call for.
#pragma once

#include <cstddef>

namespace platform {

// Copies the environment variable `name` into `value` (room for `size` bytes, NUL-terminated); false
// when it is not set or does not fit.
bool environment(const char *name, char *value, size_t size);
// Writes one line of text (without its newline) to standard error, and in the Windows build also to
// the debugger (OutputDebugString), where a program without a console shows it.
void report_line(const char *text);
// Ends the program with this exit status, standard output flushed.
[[noreturn]] void end_program(int status);

} // namespace platform
