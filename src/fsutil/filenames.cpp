// Taking paths apart and extending them in place. Both '\' and '/' separate directories; a drive
// colon does not.
#include "winbriv.h"

#include <cstring>

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

char *get_filename(const char *path) {
    const char *name = path;
    for (const char *p = path; *p != '\0'; ++p)
        if (is_separator(*p)) name = p + 1;
    return const_cast<char *>(name);
}

char *get_extension(const char *path) {
    const char *end = path + std::strlen(path);
    for (const char *p = end; p > path; --p) {
        char c = p[-1];
        if (c == '.') return const_cast<char *>(p);
        if (is_separator(c)) break;
    }
    return const_cast<char *>(end);
}

void put_backslash(char *path) {
    size_t n = std::strlen(path);
    if (n > 0 && is_separator(path[n - 1])) return;
    path[n] = '\\';
    path[n + 1] = '\0';
}
