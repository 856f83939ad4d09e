// The stand-in's low-level file calls, removal, temporary names and memory, over POSIX I/O.
// Binary mode is the only mode: bytes pass untranslated, O_BINARY is accepted and ignored.
#include "control_state.h"
#include "paths.h"
#include "standin/crt.h"
#include "web_files.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace standin {

std::string posix_path(const char *name) {
    std::string path(name);
    for (char &c : path)
        if (c == '\\') c = '/';
    return path;
}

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

} // namespace

int _open(const char *name, int flags, int permission) {
    int error = 0;
    if (crt_should_fail(CrtOp::open, &error)) {
        errno = error;
        return -1;
    }
    mode_t mode = (permission & kS_IWRITE) ? 0666 : 0444;
    int fd = ::open(posix_path(name).c_str(), posix_open_flags(flags), mode);
    if (fd < 0) return -1;
    // The Windows runtime refuses to open a directory as a file.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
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
    const int result = ::close(handle);
    note_file_change();
    return result;
}

namespace {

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
    if (error == EPERM || error == EROFS || error == EBUSY) return EACCES;
    return error;
}

} // namespace

int remove(const char *name) {
    int error = 0;
    if (crt_should_fail(CrtOp::remove, &error)) {
        errno = error;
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
    // As on Windows: directories are not removed, and neither are read-only files.
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) {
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
