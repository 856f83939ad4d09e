// Temporary names in the Windows build. The runtime's tmpnam names a file in the root of the current
// drive, where ordinary users may not write, and guesses a name that another process could take first;
// GetTempFileName creates a new file exclusively in the user's temporary directory instead.
#include "crt.h"

#include <windows.h>

namespace crt {
namespace {
char temp_name_buffer[MAX_PATH + 1];
} // namespace

char *tmpnam() {
    char dir[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof dir, dir);
    if (n == 0 || n > MAX_PATH || GetTempFileNameA(dir, "wbv", 0, temp_name_buffer) == 0) {
        errno = EACCES;
        return nullptr;
    }
    return temp_name_buffer;
}

} // namespace crt
