// The stand-in's low-level file calls, removal, temporary names and memory, over POSIX I/O, with names
// read as Windows reads them (paths.h). Binary mode is the only mode: bytes pass untranslated, O_BINARY
// is accepted and ignored.
#include "control_state.h"
#include "paths.h"
#include "standin/crt.h"
#include "web_files.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace standin {
namespace {

int posix_open_flags(int flags) {
    int out = 0;
    switch (flags & 3) {
    case kO_WRONLY: out = O_WRONLY; break;
    case kO_RDWR: out = O_RDWR; break;
    default: out = O_RDONLY; break;
    }
    if (flags & kO_APPEND) out |= O_APPEND;
    if (flags & kO_CREAT) out |= O_CREAT;
    if (flags & kO_TRUNC) out |= O_TRUNC;
    if (flags & kO_EXCL) out |= O_EXCL;
    return out | O_CLOEXEC;
}

// Moves up to n bytes, repeating short transfers as the Windows runtime does for files.
template <typename Op> int transfer_all(Op op, unsigned n) {
    unsigned done = 0;
    while (done < n) {
        ssize_t got = op(done, n - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? static_cast<int>(done) : -1;
        }
        if (got == 0) break;
        done += static_cast<unsigned>(got);
    }
    return static_cast<int>(done);
}

char temp_name_buffer[4096];

// The files that handles of this runtime hold open. Windows' runtime opens a file without letting
// others delete it, so removing a file fails while a handle holds it.
struct OpenFile {
    int handle;
    dev_t device;
    ino_t inode;
};

std::mutex open_files_lock;       // guards open_files
std::vector<OpenFile> open_files; // written by _open and _close, read by remove

void note_open(int handle, const struct stat &st) {
    std::lock_guard<std::mutex> hold(open_files_lock);
    open_files.push_back({handle, st.st_dev, st.st_ino});
}

void note_closed(int handle) {
    std::lock_guard<std::mutex> hold(open_files_lock);
    for (size_t i = 0; i < open_files.size(); ++i)
        if (open_files[i].handle == handle) {
            open_files.erase(open_files.begin() + static_cast<long>(i));
            return;
        }
}

bool is_open(const struct stat &st) {
    std::lock_guard<std::mutex> hold(open_files_lock);
    for (const OpenFile &file : open_files)
        if (file.device == st.st_dev && file.inode == st.st_ino) return true;
    return false;
}

// The errno the Windows runtime gives where POSIX reports a failed lookup of `path` with `error`: a
// missing or unusable directory on the way is a missing file there, and a file named with a separator
// after it is an invalid name. Linux values without a Windows counterpart never reach the caller.
int windows_lookup_error(const std::string &path, int error) {
    if (error == ENOTDIR && !path.empty() && path.back() == '/') {
        std::string file = path.substr(0, path.find_last_not_of('/') + 1);
        struct stat st;
        if (::stat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return EINVAL;
    }
    if (error == ENOTDIR || error == ENAMETOOLONG || error == ELOOP) return ENOENT;
    if (error == EPERM || error == EROFS || error == EBUSY || error == EISDIR) return EACCES;
    return error;
}

} // namespace

int _open(const char *name, int flags, int permission) {
    int error = 0;
    if (crt_should_fail(CrtOp::open, &error)) {
        errno = error;
        return -1;
    }
    // Wildcards make no valid file name.
    if (has_wildcard(name)) {
        errno = EINVAL;
        return -1;
    }
    mode_t mode = (permission & kS_IWRITE) ? 0666 : 0444;
    // A file opened without creating it is tried as written first; one that may be created is found
    // first, so that a name of another case writes the file that is there.
    std::string path = (flags & kO_CREAT) ? posix_path(name) : written_path(name);
    int fd = ::open(path.c_str(), posix_open_flags(flags), mode);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR) && !(flags & kO_CREAT)) {
        path = posix_path(name);
        fd = ::open(path.c_str(), posix_open_flags(flags), mode);
    }
    if (fd < 0) {
        errno = windows_lookup_error(path, errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return -1;
    }
    // The Windows runtime refuses to open a directory as a file, and a file named with a separator after
    // it (which Linux refuses already, the web build's in-memory file system does not).
    if (S_ISDIR(st.st_mode) || path.back() == '/') {
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EACCES : EINVAL;
        return -1;
    }
    note_open(fd, st);
    return fd;
}

int _read(int handle, void *buffer, unsigned n) {
    int error = 0;
    if (crt_should_fail(CrtOp::read, &error)) n /= 2;
    auto *bytes = static_cast<unsigned char *>(buffer);
    return transfer_all([&](unsigned at, unsigned left) { return ::read(handle, bytes + at, left); }, n);
}

int _write(int handle, const void *buffer, unsigned n) {
    int error = 0;
    if (crt_should_fail(CrtOp::write, &error)) {
        n /= 2;
        errno = ENOSPC;
    }
    auto *bytes = static_cast<const unsigned char *>(buffer);
    return transfer_all([&](unsigned at, unsigned left) { return ::write(handle, bytes + at, left); }, n);
}

long _lseek(int handle, long offset, int origin) {
    int whence = origin == kSEEK_CUR ? SEEK_CUR : origin == kSEEK_END ? SEEK_END : SEEK_SET;
    return static_cast<long>(::lseek(handle, offset, whence));
}

int _close(int handle) {
    note_closed(handle);
    const int result = ::close(handle);
    note_file_change();
    return result;
}

int remove(const char *name) {
    int error = 0;
    if (crt_should_fail(CrtOp::remove, &error)) {
        errno = error;
        return -1;
    }
    // Windows removes one file a call: a wildcard makes an invalid name, whether anything matches or not.
    if (has_wildcard(name)) {
        errno = EINVAL;
        return -1;
    }
    std::string path = posix_path(name);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        errno = windows_lookup_error(path, errno);
        return -1;
    }
    // A file named with a separator after it is no valid name; Linux refuses it in stat already, the
    // web build's in-memory file system does not.
    if (!S_ISDIR(st.st_mode) && path.back() == '/') {
        errno = EINVAL;
        return -1;
    }
    // As on Windows: directories are not removed, and neither are read-only files or open ones.
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR) || is_open(st)) {
        errno = EACCES;
        return -1;
    }
    if (::unlink(path.c_str()) != 0) {
        errno = windows_lookup_error(path, errno);
        return -1;
    }
    note_file_change();
    return 0;
}

char *tmpnam(char *buffer) {
    int error = 0;
    if (crt_should_fail(CrtOp::tmpnam, &error)) {
        errno = error;
        return nullptr;
    }
    const char *dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0') dir = "/tmp";
    // A number of its own in each name: mkstemp's random part comes from the clock, which in the web
    // build moves once a millisecond, so names asked for within one would all be alike.
    static std::atomic<unsigned> serial{0};
    std::string pattern = std::string(dir) + "/winbriv-" + std::to_string(serial++) + "-XXXXXX";
    if (pattern.size() >= sizeof temp_name_buffer) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    std::memcpy(temp_name_buffer, pattern.c_str(), pattern.size() + 1);
    // mkstemp creates the file exclusively, so no other process can have made it first.
    int fd = mkstemp(temp_name_buffer);
    if (fd < 0) return nullptr;
    ::close(fd);
    if (buffer == nullptr) return temp_name_buffer;
    std::memcpy(buffer, temp_name_buffer, pattern.size() + 1);
    return buffer;
}

void *malloc(size_t n) {
    int error = 0;
    if (crt_should_fail(CrtOp::malloc, &error)) return nullptr;
    return std::malloc(n);
}

void free(void *block) {
    std::free(block);
}

} // namespace standin
