// Queries on the directory entry a name or pattern matches, file removal and the directory walk, over
// the runtime's directory search. errno is the result channel: the runtime sets it only on failure, and
// these functions do not clear it first (only the walk clears it, when it ends).
#include "winbriv.h"

#include "platform/crt.h"

#include <cstring>

namespace {

// Looks the name up and releases the search; true when errno is 0 afterwards, which a nonzero errno on
// entry makes false whatever the search found.
bool first_match(const char *name, crt::FindData *entry) {
    crt::FindHandle search = crt::findfirst(name, entry);
    bool found = errno == 0;
    if (search != -1) crt::findclose(search);
    return found;
}

} // namespace

int file_exists(const char *name, int attr, int *attr_out) {
    crt::FindData entry;
    bool found = first_match(name, &entry);
    // The attribute argument selects nothing: the caller gets back the value it passed.
    if (attr_out != nullptr) *attr_out = attr;
    return found ? -1 : 0;
}

int exists(const char *name) {
    return file_exists(name, 33, nullptr);
}

int file_size(const char *name) {
    crt::FindData entry;
    return first_match(name, &entry) ? static_cast<int>(entry.size) : 0;
}

int32_t file_time(const char *name) {
    crt::FindData entry;
    return first_match(name, &entry) ? static_cast<int32_t>(entry.time_write) : 0;
}

int delete_file(const char *name) {
    crt::remove(name);
    return errno;
}

int for_each_file(const char *pattern, int attr, FileCallback callback, int param) {
    crt::FindData entry;
    entry.attrib = static_cast<unsigned>(attr);
    crt::FindHandle search = crt::findfirst(pattern, &entry);
    if (search == -1) return 0;

    // The path is the pattern's directory part followed by the entry's name; its buffer holds the
    // longest name the search can report, so every path fits whole.
    auto dir_len = static_cast<size_t>(get_filename(pattern) - pattern);
    auto *path = static_cast<char *>(crt::malloc(dir_len + sizeof entry.name));
    if (path == nullptr) {
        crt::findclose(search);
        errno = ENOMEM;
        return 0;
    }
    std::memcpy(path, pattern, dir_len);

    int count = 0;
    for (;;) {
        const void *nul = std::memchr(entry.name, '\0', sizeof entry.name);
        size_t name_len =
            nul ? static_cast<size_t>(static_cast<const char *>(nul) - entry.name) : sizeof entry.name - 1;
        std::memcpy(path + dir_len, entry.name, name_len);
        path[dir_len + name_len] = '\0';
        callback(path, static_cast<int>(entry.attrib), param);
        if (errno != 0) break;
        ++count;
        if (crt::findnext(search, &entry) == -1) break;
    }
    crt::free(path);
    crt::findclose(search);
    errno = 0;
    return count;
}
