// The stand-in's directory search: Windows wildcards ('*' and '?') on the last component of a name,
// matched over the entries of its directory, reported with Windows-style attribute bits.
//
// Attribute bits: directory 0x10; read-only 0x01 when the owner may not write; hidden 0x02 for a name
// that begins with a dot (not "." and ".."); archive 0x20 for regular files, which Windows marks so
// once they are written; system 0x04 for anything neither a regular file nor a directory (devices,
// pipes, sockets). Matching is case-sensitive, as the POSIX file system is, and entries come sorted
// by name, so a walk is the same on every run.
#include "control_state.h"
#include "paths.h"
#include "standin/crt.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace standin {
namespace {

struct Search {
    std::string dir;                // directory part with its separator, or empty for the current one
    std::vector<std::string> names; // matching entries, sorted
    size_t next = 0;                // index of the next entry to report
};

// Only '*' and '?' are wildcards on Windows: '[' and every other character stand for themselves.
bool has_wildcard(const std::string &s) {
    return s.find_first_of("*?") != std::string::npos;
}

// '*' matches any run of characters, '?' any one. On a mismatch the last '*' takes one more character.
bool wildcard_match(const char *pattern, const char *name) {
    const char *star = nullptr;
    const char *star_name = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            star_name = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++star_name;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

// Windows takes "*.*" to mean every name, with or without a dot.
std::string windows_pattern(std::string pattern) {
    if (pattern == "*.*") return "*";
    return pattern;
}

int search_error(int posix_error) {
    if (posix_error == ENOENT || posix_error == ENOTDIR) return ENOENT;
    if (posix_error == ENOMEM) return ENOMEM;
    return EINVAL;
}

// Fills the record from the entry's properties; false when the entry vanished meanwhile.
bool describe(const Search &search, const std::string &name, finddata_t *record) {
    std::string path = search.dir + name;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) return false;
    unsigned attrib = 0;
    if (S_ISDIR(st.st_mode))
        attrib |= kA_SUBDIR;
    else if (S_ISREG(st.st_mode))
        attrib |= kA_ARCH;
    else
        attrib |= kA_SYSTEM;
    if (!(st.st_mode & S_IWUSR)) attrib |= kA_RDONLY;
    if (name[0] == '.' && name != "." && name != "..") attrib |= kA_HIDDEN;
    record->attrib = attrib;
    record->time_create = static_cast<int32_t>(st.st_ctime);
    record->time_access = static_cast<int32_t>(st.st_atime);
    record->time_write = static_cast<int32_t>(st.st_mtime);
    record->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(st.st_size);
    size_t n = std::min(name.size(), sizeof record->name - 1);
    std::memcpy(record->name, name.data(), n);
    record->name[n] = '\0';
    return true;
}

// Reports the next entry that still exists; false when there is none.
bool report_next(Search *search, finddata_t *record) {
    while (search->next < search->names.size()) {
        const std::string &name = search->names[search->next++];
        if (describe(*search, name, record)) return true;
    }
    return false;
}

} // namespace

intptr_t _findfirst(const char *pattern, finddata_t *record) {
    int error = 0;
    if (crt_should_fail(CrtOp::findfirst, &error)) {
        errno = error;
        return -1;
    }
    int saved_errno = errno;
    std::string path = posix_path(pattern);
    size_t slash = path.rfind('/');
    auto *search = new (std::nothrow) Search;
    if (search == nullptr) {
        errno = ENOMEM;
        return -1;
    }
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    search->dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    if (last.empty()) {
        delete search;
        errno = ENOENT;
        return -1;
    }
    // Windows takes wildcards only in the last component; elsewhere the name is invalid.
    if (has_wildcard(search->dir)) {
        delete search;
        errno = EINVAL;
        return -1;
    }
    if (!has_wildcard(last)) {
        search->names.push_back(last);
    } else {
        DIR *dir = ::opendir(search->dir.empty() ? "." : search->dir.c_str());
        if (dir == nullptr) {
            int e = search_error(errno);
            delete search;
            errno = e;
            return -1;
        }
        std::string wanted = windows_pattern(last);
        while (const dirent *entry = ::readdir(dir))
            if (wildcard_match(wanted.c_str(), entry->d_name)) search->names.emplace_back(entry->d_name);
        ::closedir(dir);
        std::sort(search->names.begin(), search->names.end());
    }
    if (!report_next(search, record)) {
        delete search;
        errno = ENOENT;
        return -1;
    }
    errno = saved_errno;
    return reinterpret_cast<intptr_t>(search);
}

int _findnext(intptr_t handle, finddata_t *record) {
    int error = 0;
    if (crt_should_fail(CrtOp::findnext, &error)) {
        errno = error;
        return -1;
    }
    int saved_errno = errno;
    if (!report_next(reinterpret_cast<Search *>(handle), record)) {
        errno = ENOENT;
        return -1;
    }
    errno = saved_errno;
    return 0;
}

int _findclose(intptr_t handle) {
    delete reinterpret_cast<Search *>(handle);
    return 0;
}

} // namespace standin
