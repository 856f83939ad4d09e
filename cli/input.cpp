// Input files: checks before reading, reads through the library's plain streams, the kind of a file by
// its first bytes, and where a packed body is cut short.
#include "cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

namespace cli {
namespace {

constexpr uint32_t kPackedMagic = 0x6B767421; // "kvt!"
constexpr uint32_t kStoredMagic = 0x6B76742E; // "kvt."
constexpr int kMagicSize = 4;

// The size in bytes of an LZSS group for each flag byte, when all 8 items are there: the flag byte,
// one byte a literal (bit set), two a match.
struct GroupSizes {
    uint8_t of[256];
    constexpr GroupSizes() : of() {
        for (int flags = 0; flags < 256; ++flags) {
            int literals = 0;
            for (int bit = 0; bit < 8; ++bit) literals += flags >> bit & 1;
            of[flags] = static_cast<uint8_t>(1 + 8 + (8 - literals));
        }
    }
};
constexpr GroupSizes kGroupSizes;

// Whether a last group may end after `tail` bytes of items: at an item boundary, with at least one item,
// and with the flag bits of the missing items clear (an encoder writes them so).
bool group_may_end(int flags, int tail) {
    int used = 0, items = 0;
    while (used < tail) used += (flags >> items++ & 1) ? 1 : 2;
    return used == tail && items > 0 && (flags >> items) == 0;
}

// Whether the file opens for reading; errno says why not. Non-blocking, so a FIFO named by mistake
// cannot hang the check (it is refused as not a regular file before this anyway).
bool readable(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    close(fd);
    return true;
}

} // namespace

InputFile inspect_input(const std::string &path) {
    InputFile file;
    file.path = file.name = path;
    if (path == "-") {
        file.name = "standard input";
        file.spool = std::make_shared<ScratchFile>();
        if (!file.spool->fill_from(STDIN_FILENO, file.problem)) return file;
        file.path = file.spool->name();
    }
    const std::string &real = file.path;
    struct stat st;
    if (stat(real.c_str(), &st) != 0) {
        file.problem = errno_text(errno);
    } else if (S_ISDIR(st.st_mode)) {
        file.problem = "is a directory";
    } else if (!S_ISREG(st.st_mode)) {
        file.problem = "not a regular file";
    } else if (st.st_size >= (int64_t{1} << 31)) {
        file.problem = "too large: the library's streams count sizes in 32 bits (files below 2 GiB)";
    } else if (real.find_first_of("*?") != std::string::npos) {
        // The streams find a file by a directory search, where these two are wildcards.
        file.problem = "names with * or ? cannot be opened by the library's streams";
    } else if (!readable(real)) {
        // The library's streams report a file they cannot open as -1, with no reason: ask the system.
        file.problem = errno_text(errno);
    } else {
        file.size = st.st_size;
        file.mode = st.st_mode & 07777;
        file.device = st.st_dev;
        file.inode = st.st_ino;
    }
    return file;
}

Bytes read_head(const std::string &path, int n) {
    Bytes head(static_cast<size_t>(n));
    PackStream *f = pack_fopen(path.c_str(), "r");
    if (f == nullptr) return {};
    int got = pack_fread(head.data(), n, f);
    pack_fclose(f);
    head.resize(static_cast<size_t>(got > 0 ? got : 0));
    return head;
}

bool read_whole(const InputFile &file, Bytes &out) {
    PackStream *f = pack_fopen(file.path.c_str(), "r");
    if (f == nullptr) return fail(file.name, errno_text(errno)), false;
    int got;
    uint8_t block[kBlockSize];
    while ((got = pack_fread(block, kBlockSize, f)) > 0) out.insert(out.end(), block, block + got);
    bool failed = (f->flags & PS_ERROR) != 0;
    int error = pack_fclose(f);
    if (failed || error != 0)
        return fail(file.name, "read error: " + errno_text(error != 0 ? error : EIO)), false;
    return true;
}

Kind kind_of(const Bytes &head) {
    if (head.size() >= kMagicSize && big_endian(head.data()) == kPackedMagic) return Kind::packed;
    if (head.size() >= kMagicSize && big_endian(head.data()) == kStoredMagic) return Kind::stored;
    // A PCX header: manufacturer 10, a known version, run-length encoding.
    if (head.size() >= 3 && head[0] == 10 && (head[1] <= 5 && head[1] != 1) && head[2] == 1) return Kind::pcx;
    return Kind::other;
}

const char *magic_name(Kind kind) {
    return kind == Kind::packed ? "kvt!" : "kvt.";
}

std::string hex_bytes(const Bytes &bytes, size_t n) {
    std::string text;
    char byte[4];
    for (size_t i = 0; i < n && i < bytes.size(); ++i) {
        std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : " %02x", bytes[i]);
        text += byte;
    }
    return text;
}

int64_t packed_body_cut(const InputFile &file) {
    PackStream *f = pack_fopen(file.path.c_str(), "r");
    if (f == nullptr) return -1;
    // Group by group from the flag bytes alone, a block at a time; only the last group's items need
    // looking at.
    static uint8_t block[kBlockSize];
    int64_t block_start = 0, next_group = kMagicSize, last_group = -1;
    int last_flags = 0, n;
    while ((n = pack_fread(block, kBlockSize, f)) > 0) {
        for (; next_group < block_start + n; next_group += kGroupSizes.of[last_flags]) {
            last_group = next_group;
            last_flags = block[next_group - block_start];
        }
        block_start += n;
    }
    bool failed = (f->flags & PS_ERROR) != 0;
    pack_fclose(f);
    // A read error is reported by the read of the data that follows.
    if (failed || last_group < 0 || next_group == block_start) return -1;
    return group_may_end(last_flags, static_cast<int>(block_start - last_group - 1)) ? -1 : block_start;
}

std::string packed_problem(const InputFile &file) {
    if (!file.problem.empty()) return file.problem;
    Bytes head = read_head(file.path, kMagicSize);
    Kind kind = kind_of(head);
    if (kind != Kind::packed && kind != Kind::stored) {
        if (head.size() < kMagicSize)
            return "not a packed file (" + std::to_string(head.size()) + " bytes, too short for a magic)";
        return "not a packed file (unexpected magic " + hex_bytes(head, kMagicSize) + ")";
    }
    int64_t cut = kind == Kind::packed ? packed_body_cut(file) : -1;
    if (cut >= 0) return "packed data ends early at byte " + std::to_string(cut);
    return "";
}

PackStream *open_data(const InputFile &file) {
    std::string problem = packed_problem(file);
    if (!problem.empty()) return fail(file.name, problem), nullptr;
    PackStream *f = pack_fopen(file.path.c_str(), "rp");
    if (f == nullptr) fail(file.name, errno_text(errno));
    return f;
}

bool stopped_at_stream_limit(const PackStream *stream, int64_t total) {
    const PackStream *file = stream->parent;
    return total >= INT_MAX && (stream->flags & PS_PACKED) && file != nullptr &&
           (file->count > 0 || file->remaining > 0);
}

int close_stream(PackStream *stream) {
    bool failed = (stream->flags & PS_ERROR) != 0;
    errno = 0;
    int error = pack_fclose(stream);
    return failed && error == 0 ? EIO : error;
}

} // namespace cli
