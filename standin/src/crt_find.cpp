// The stand-in's directory search: Windows wildcards ('*' and '?') on the last component of a name,
// matched over the entries of its directory as Windows matches them (paths.h), reported in Windows'
// order with Windows-style attribute bits.
//
// Attribute bits: directory 0x10; read-only 0x01 when the owner may not write; hidden 0x02 for a name
// that begins with a dot (not "." and ".."); archive 0x20 for regular files, which Windows marks so
// once they are written; system 0x04 for anything neither a regular file nor a directory (devices,
// pipes, sockets). Matching ignores case, as on Windows, and entries come in the order of Windows' file
// system (folded names, then bytes), so "the first match" is the same file on every platform.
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
    std::vector<std::string> names; // matching entries, in the search order
    size_t next = 0;                // index of the next entry to report
};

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
    auto *search = new (std::nothrow) Search;
    if (search == nullptr) {
        errno = ENOMEM;
        return -1;
    }
    // A last component without wildcards is a name, which loses its trailing dots and spaces.
    SplitName split = split_name(pattern, true);
    if (!split.last.empty() && !has_wildcard(split.last) &&
        split.last.find_last_of(". ") == split.last.size() - 1)
        split = split_name(pattern, false);
    const std::string &last = split.last;
    search->dir = split.dir;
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
        // The name as written when it is there, else found whatever its case.
        search->names.push_back(last);
        if (report_next(search, record)) {
            errno = saved_errno;
            return reinterpret_cast<intptr_t>(search);
        }
        search->dir = find_directory(split);
        search->names[0] = find_entry(search->dir, last);
        search->next = 0;
    } else {
        struct stat st;
        if (!search->dir.empty() && ::stat(search->dir.c_str(), &st) != 0)
            search->dir = find_directory(split);
        DIR *dir = ::opendir(search->dir.empty() ? "." : search->dir.c_str());
        if (dir == nullptr) {
            int e = search_error(errno);
            delete search;
            errno = e;
            return -1;
        }
        WindowsPattern wanted(last);
        while (const dirent *entry = ::readdir(dir))
            if (wanted.matches(entry->d_name)) search->names.emplace_back(entry->d_name);
        ::closedir(dir);
        std::sort(search->names.begin(), search->names.end(), windows_name_order);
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
