// Files the command writes: outputs under a temporary name beside their target, renamed into place when
// complete, scratch files in $TMPDIR, and their removal when the command is interrupted.
#include "cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cli {
namespace {

// The temporary files that exist right now, for the interrupt handler (at most three at a time: a copy
// of standard input, the chunk listing's scratch file and an output). An empty slot starts with a zero
// byte.
char registered[3][4096];

void remove_on_signal(int signal);

// A closed pipe ends the command as it ends any program in a pipeline, with its files removed.
constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The first temporary file installs the handler: a command that writes none keeps the default
// actions (view leaves interrupts to SDL, which turns them into a quit).
void register_temp(const std::string &name) {
    static bool handling = false;
    if (!handling)
        for (int signal : handled_signals) std::signal(signal, remove_on_signal);
    handling = true;
    for (char *slot : registered)
        if (slot[0] == '\0' && name.size() < sizeof registered[0]) {
            std::memcpy(slot, name.c_str(), name.size() + 1);
            return;
        }
}

void unregister_temp(const std::string &name) {
    for (char *slot : registered)
        if (name == slot) slot[0] = '\0';
}

void remove_on_signal(int signal) {
    for (char *slot : registered)
        if (slot[0] != '\0') unlink(slot);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

std::string directory_of(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file from `pattern` (ending in XXXXXX), created exclusively and registered for removal on an
// interrupt; empty with errno on failure. The signals wait while the file exists unregistered, so an
// interrupt that comes just after its creation still removes it.
std::string make_temp_file(const std::string &pattern, mode_t mode) {
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    for (int signal : handled_signals) sigaddset(&blocked, signal);
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    int error = errno;
    if (fd >= 0) {
        fchmod(fd, mode);
        close(fd);
        register_temp(name.data());
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return fd >= 0 ? name.data() : "";
}

mode_t default_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool write_all(int fd, const uint8_t *data, size_t n) {
    while (n > 0) {
        ssize_t done = write(fd, data, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        data += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

std::string write_failure(const std::string &path, int known) {
    if (known != 0 && known != EFAULT && known != -1) return errno_text(known);
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    static const uint8_t zeros[kBlockSize] = {};
    for (int i = 0; fd >= 0 && error == 0 && i < 16; ++i)
        if (!write_all(fd, zeros, sizeof zeros)) error = errno != 0 ? errno : EIO;
    if (fd >= 0) close(fd);
    return error != 0 ? errno_text(error) : "write error";
}

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::create(const std::string &target, bool force, const InputFile *input, bool binary) {
    target_ = name_ = target;
    if (target == "-") {
        name_ = "standard output";
        if (binary && isatty(STDOUT_FILENO))
            return fail(name_, "is a terminal; redirect it, or name an output with -o"), false;
        scratch_ = std::make_unique<ScratchFile>();
        std::string problem;
        if (!scratch_->write({}, problem)) return fail(name_, problem), false;
        temp_ = scratch_->name();
        return true;
    }
    struct stat st;
    // A symbolic link to nothing: the rename would replace the link, which is there.
    if (stat(target.c_str(), &st) != 0 && lstat(target.c_str(), &st) == 0 && !force)
        return fail(target, "is a symbolic link to a missing file; use -f to replace the link"), false;
    if (stat(target.c_str(), &st) == 0) {
        if (input != nullptr && st.st_dev == input->device && st.st_ino == input->inode)
            return fail(target, "is the input file; inputs are never overwritten"), false;
        if (S_ISDIR(st.st_mode)) return fail(target, "is a directory"), false;
        // A rename would put a file in place of a device, a pipe or a socket, not write into it.
        if (!S_ISREG(st.st_mode)) return fail(target, "is not a regular file; not replaced"), false;
        if (!force) return fail(target, "already exists; use -f to overwrite it"), false;
    }
    force_ = force;
    std::string base = target.substr(target.rfind('/') + 1);
    std::string dir = directory_of(target);
    // Standard input has no permissions of its own to pass on.
    const bool own_mode = input != nullptr && input->spool == nullptr;
    temp_ = make_temp_file(dir + "/." + base + ".XXXXXX", own_mode ? input->mode & 0777 : default_mode());
    if (temp_.empty()) return fail(dir, "cannot create a file here: " + errno_text(errno)), false;
    return true;
}

bool OutputFile::commit() {
    if (scratch_ != nullptr) return copy_to_standard_output();
    // The data reaches the disk before the name does, so a crash leaves the old file or the new one.
    int fd = open(temp_.c_str(), O_RDONLY);
    bool synced = fd >= 0 && fsync(fd) == 0;
    int error = errno;
    if (fd >= 0) close(fd);
    if (!synced) {
        fail(target_, "cannot write: " + errno_text(error));
        discard();
        return false;
    }
    int renamed = force_ ? rename(temp_.c_str(), target_.c_str())
                         : renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
    if (renamed != 0 && !force_ && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without a no-replace rename: a hard link fails just as atomically on an existing name.
        renamed = link(temp_.c_str(), target_.c_str());
        if (renamed == 0) unlink(temp_.c_str());
    }
    if (renamed != 0) {
        error = errno;
        fail(target_, error == EEXIST ? "appeared while it was written; not overwritten (use -f)"
                                      : "cannot be renamed into place: " + errno_text(error));
        discard();
        return false;
    }
    unregister_temp(temp_);
    temp_.clear();
    return true;
}

bool OutputFile::copy_to_standard_output() {
    int fd = open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    bool copied = fd >= 0;
    static uint8_t block[kBlockSize];
    ssize_t n = 0;
    while (copied && (n = read(fd, block, sizeof block)) > 0)
        copied = write_all(STDOUT_FILENO, block, static_cast<size_t>(n));
    int error = errno;
    if (fd >= 0) close(fd);
    scratch_.reset();
    temp_.clear();
    if (!copied || n < 0) return fail(name_, "cannot write: " + errno_text(error)), false;
    return true;
}

void OutputFile::discard() {
    if (scratch_ != nullptr) {
        scratch_.reset();
        temp_.clear();
        return;
    }
    if (temp_.empty()) return;
    unlink(temp_.c_str());
    unregister_temp(temp_);
    temp_.clear();
}

ScratchFile::~ScratchFile() {
    if (name_.empty()) return;
    unlink(name_.c_str());
    unregister_temp(name_);
}

// Opens the scratch file, made on first use, emptied; -1 with the reason.
int ScratchFile::open_empty(std::string &problem) {
    const char *tmp = std::getenv("TMPDIR");
    dir_ = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    if (name_.empty()) {
        name_ = make_temp_file(dir_ + "/winbriv-XXXXXX", 0600);
        if (name_.empty())
            return problem = "cannot create a scratch file in " + dir_ + ": " + errno_text(errno), -1;
    }
    int fd = open(name_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) problem = "cannot write a scratch file in " + dir_ + ": " + errno_text(errno);
    return fd;
}

bool ScratchFile::write(const Bytes &data, std::string &problem) {
    int fd = open_empty(problem);
    if (fd < 0) return false;
    bool written = write_all(fd, data.data(), data.size());
    int error = errno;
    close(fd);
    if (!written) return problem = "cannot write a scratch file in " + dir_ + ": " + errno_text(error), false;
    return true;
}

bool ScratchFile::fill_from(int from, std::string &problem) {
    int fd = open_empty(problem);
    if (fd < 0) return false;
    static uint8_t block[kBlockSize];
    ssize_t n;
    bool written = true;
    while (written && ((n = read(from, block, sizeof block)) > 0 || (n < 0 && errno == EINTR)))
        written = n < 0 || write_all(fd, block, static_cast<size_t>(n));
    int error = errno;
    close(fd);
    if (!written) return problem = "cannot write a scratch file in " + dir_ + ": " + errno_text(error), false;
    if (n < 0) return problem = "read error: " + errno_text(error), false;
    return true;
}

} // namespace cli
