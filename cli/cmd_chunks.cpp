// chunks: the tree of nested chunks in a file's data, and the data of one chunk by its path. Chunk
// headers carry no names, so a chunk's data counts as chunks only where it tiles exactly into them; a
// compressed chunk's body is decoded by the library's own chunk reader and must give its data size.
#include "cli.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace cli {
namespace {

constexpr int kHeaderSize = 8;
constexpr int kDefaultDepth = 32;
constexpr int64_t kMaxDepth = 1000;
// Data held in memory at once, the file's and the decoded chunks' on the way down the tree.
constexpr int64_t kMaxHeld = int64_t{1} << 30;
// A compressed body gives at most 8 matches of 18 bytes for every 17 bytes (a flag byte, 8 matches).
constexpr int64_t kMaxExpansion = 9;
constexpr const char *kTooLargeToList = "its data is too large to list (over 1 GiB)";

struct Entry {
    int64_t offset;     // in the enclosing data
    int32_t stored;     // body bytes
    int32_t data_field; // data size, negative for a compressed chunk
};

// A chunk's data: a view into the enclosing data for a stored chunk, decoded bytes for a compressed one.
struct ChunkData {
    Bytes decoded;
    const uint8_t *data = nullptr;
    size_t size = 0;
    std::string problem; // why the data could not be had
};

class Walker {
  public:
    explicit Walker(int max_depth) : max_depth_(max_depth) {}

    // Whether `data` is a chunk sequence, and how many chunks it holds; false with the reason it is not.
    // The chunks themselves are read where they lie (entry_at), so a level costs no memory of its own.
    static bool parse(const uint8_t *data, size_t size, int64_t &count, std::string &problem) {
        ChunkTiling tiling;
        tiling.feed(data, size);
        if (!tiling.complete()) return problem = tiling.problem(), false;
        count = tiling.chunks();
        return true;
    }

    // The chunk whose header starts at `at` of a chunk sequence.
    static Entry entry_at(const uint8_t *data, size_t at) {
        return Entry{static_cast<int64_t>(at), static_cast<int32_t>(big_endian(data + at)),
                     static_cast<int32_t>(big_endian(data + at + 4))};
    }
    static size_t next_after(const Entry &e) {
        return static_cast<size_t>(e.offset) + kHeaderSize + static_cast<size_t>(e.stored);
    }

    ChunkData data_of(const uint8_t *level, const Entry &e) {
        ChunkData d;
        const uint8_t *body = level + e.offset + kHeaderSize;
        if (e.data_field >= 0) {
            d.data = body;
            d.size = static_cast<size_t>(e.stored);
            return d;
        }
        int64_t size = -int64_t{e.data_field};
        if (size > kMaxExpansion * e.stored + 18)
            return d.problem = "its " + std::to_string(size) + " bytes of data cannot come from " +
                               std::to_string(e.stored) + " body bytes",
                   d;
        if (held_ + size > kMaxHeld) return not_examined(d, "too large to hold"), d;
        if (!decode(level + e.offset, static_cast<size_t>(kHeaderSize + e.stored), size, d)) return d;
        d.data = d.decoded.data();
        d.size = d.decoded.size();
        return d;
    }

    // Lists the `count` chunks of a level and, depth first, the chunks inside them.
    void list(const uint8_t *level, int64_t count, const std::string &prefix, int depth) {
        size_t at = 0;
        for (int64_t i = 0; i < count; ++i) {
            const Entry e = entry_at(level, at);
            at = next_after(e);
            std::string path = prefix + std::to_string(i + 1);
            ChunkData d = data_of(level, e);
            int64_t children = 0;
            std::string holds = d.problem, why;
            if (holds.empty() && d.size == 0) holds = "empty";
            if (holds.empty() && depth >= max_depth_) holds = "not listed (--depth)";
            if (holds.empty())
                holds = parse(d.data, d.size, children, why) ? count_text(children) : "data, not chunks";
            std::printf("%-12s %10lld  %-10s %10d %10lld  %s\n", path.c_str(),
                        static_cast<long long>(e.offset), e.data_field < 0 ? "compressed" : "stored",
                        e.stored,
                        static_cast<long long>(e.data_field < 0 ? -int64_t{e.data_field} : e.data_field),
                        holds.c_str());
            if (children == 0) continue;
            held_ += static_cast<int64_t>(d.decoded.size());
            list(d.data, children, path + ".", depth + 1);
            held_ -= static_cast<int64_t>(d.decoded.size());
        }
    }

    // Compressed chunks whose data could not be had (no room to hold it, no scratch file), and the first
    // reason: the listing is incomplete.
    int64_t unexamined() const { return unexamined_; }
    const std::string &unexamined_reason() const { return unexamined_reason_; }

    static std::string count_text(int64_t n) { return std::to_string(n) + (n == 1 ? " chunk" : " chunks"); }

    void hold(int64_t bytes) { held_ += bytes; }

  private:
    // Decodes a compressed chunk (`chunk`: its header and body) with pack_fopen_chunk from a scratch file
    // that holds it alone: its body must give exactly `size` bytes and nothing may be left over.
    bool decode(const uint8_t *chunk, size_t n, int64_t size, ChunkData &d) {
        std::string why;
        if (!scratch_.write(Bytes(chunk, chunk + n), why)) return not_examined(d, why), false;
        PackStream *file = pack_fopen(scratch_.name().c_str(), "r");
        PackStream *c = file != nullptr ? pack_fopen_chunk(file, 0) : nullptr;
        if (c == nullptr) {
            if (file != nullptr) pack_fclose(file);
            return not_examined(d, errno_text(errno)), false;
        }
        d.decoded.resize(static_cast<size_t>(size));
        int got = pack_fread(d.decoded.data(), static_cast<int>(size), c);
        pack_fclose_chunk(c);
        bool left_over = pack_getc(file) != EOF;
        close_stream(file);
        if (got != size)
            d.problem = "corrupt: its body gives " + std::to_string(got > 0 ? got : 0) + " bytes";
        else if (left_over)
            d.problem = "corrupt: its body goes on after its data";
        return d.problem.empty();
    }

    void not_examined(ChunkData &d, const std::string &why) {
        d.problem = "not examined: " + why;
        if (unexamined_++ == 0) unexamined_reason_ = why;
    }

    int max_depth_;
    int64_t held_ = 0;
    int64_t unexamined_ = 0;
    std::string unexamined_reason_;
    ScratchFile scratch_;
};

// "2.1" as {2, 1}; false for anything but positive numbers joined by dots.
bool parse_path(const std::string &text, std::vector<int64_t> &path) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t dot = text.find('.', start);
        if (dot == std::string::npos) dot = text.size();
        int64_t n;
        if (!parse_count(text.substr(start, dot - start), n) || n == 0) return false;
        path.push_back(n);
        start = dot + 1;
    }
    return !path.empty();
}

bool load_data(const InputFile &file, Bytes &data, std::string &kind) {
    Kind k = kind_of(read_head(file.path, 4));
    if (k != Kind::packed && k != Kind::stored) {
        kind = "plain";
        if (file.size > kMaxHeld) return fail(file.name, kTooLargeToList), false;
        return read_whole(file, data);
    }
    kind = std::string(k == Kind::packed ? "packed" : "stored") + " (" + magic_name(k) + ")";
    PackStream *f = open_data(file);
    if (f == nullptr) return false;
    static uint8_t block[kBlockSize];
    int n;
    while ((n = pack_fread(block, kBlockSize, f)) > 0 && static_cast<int64_t>(data.size()) < kMaxHeld)
        data.insert(data.end(), block, block + n);
    int error = close_stream(f);
    if (n > 0) return fail(file.name, kTooLargeToList), false;
    if (error != 0) return fail(file.name, "read error: " + errno_text(error)), false;
    return true;
}

int extract(const InputFile &file, const uint8_t *data, size_t size, const std::vector<int64_t> &path,
            const std::string &text, const Options &options) {
    Walker walker(static_cast<int>(kMaxDepth));
    // The data of each chunk on the way down; a stored chunk's is a view into its parent's.
    std::vector<ChunkData> chain(path.size() + 1);
    chain[0].data = data;
    chain[0].size = size;
    std::string where = "the data";
    for (size_t level = 0; level < path.size(); ++level) {
        const ChunkData &current = chain[level];
        int64_t count = 0;
        std::string problem;
        if (!Walker::parse(current.data, current.size, count, problem))
            return fail(file.name, where + " is not a sequence of chunks: " + problem);
        if (path[level] > count)
            return fail(file.name, "no chunk " + text + ": " + where + " holds " + Walker::count_text(count));
        where = level == 0 ? "chunk " : where + ".";
        where += std::to_string(path[level]);
        Entry wanted = Walker::entry_at(current.data, 0);
        for (int64_t i = 1; i < path[level]; ++i)
            wanted = Walker::entry_at(current.data, Walker::next_after(wanted));
        chain[level + 1] = walker.data_of(current.data, wanted);
        if (!chain[level + 1].problem.empty())
            return fail(file.name, where + ": " + chain[level + 1].problem);
        walker.hold(static_cast<int64_t>(chain[level + 1].decoded.size()));
    }
    const ChunkData &wanted = chain.back();
    if (options.output.empty()) {
        if (!write_all(STDOUT_FILENO, wanted.data, wanted.size))
            return fail("standard output", "cannot write: " + errno_text(errno));
        return kExitOk;
    }
    OutputFile output;
    if (!output.create(options.output, options.force, &file, false)) return kExitBadInput;
    int fd = open(output.temp_name().c_str(), O_WRONLY | O_TRUNC);
    bool written = fd >= 0 && write_all(fd, wanted.data, wanted.size);
    int error = errno;
    if (fd >= 0 && close(fd) != 0 && written) written = false, error = errno;
    if (!written) return fail(output.name(), "cannot write: " + errno_text(error));
    return output.commit() ? kExitOk : kExitBadInput;
}

} // namespace

int run_chunks(int argc, char **argv) {
    Options options;
    int rc = parse_options("chunks", argc, argv, "ofqODx", options);
    if (rc != kContinue) return rc;
    if (options.files.size() != 1) return usage_error("chunks", "give one file");
    int64_t offset = 0, depth = kDefaultDepth;
    if (!options.offset.empty() && !parse_count(options.offset, offset))
        return usage_error("chunks", "--offset takes a number of bytes, not " + options.offset);
    if (!options.depth.empty() && (!parse_count(options.depth, depth) || depth < 1 || depth > kMaxDepth))
        return usage_error("chunks", "--depth takes a number from 1 to 1000, not " + options.depth);
    if (!options.output.empty() && options.extract.empty())
        return usage_error("chunks", "-o goes with --extract");
    std::vector<int64_t> path;
    if (!options.extract.empty() && !parse_path(options.extract, path))
        return usage_error("chunks", "--extract takes a path like 2.1, not " + options.extract);

    InputFile file = inspect_input(options.files[0]);
    if (!file.problem.empty()) return fail(file.name, file.problem);
    Bytes data;
    std::string kind;
    if (!load_data(file, data, kind)) return kExitBadInput;
    if (offset > static_cast<int64_t>(data.size()))
        return fail(file.name, "--offset " + std::to_string(offset) + " is past the end of its " +
                                   std::to_string(data.size()) + " bytes of data");
    const uint8_t *start = data.data() + offset;
    size_t size = data.size() - static_cast<size_t>(offset);
    if (!options.extract.empty()) return extract(file, start, size, path, options.extract, options);

    int64_t count = 0;
    std::string problem;
    if (!Walker::parse(start, size, count, problem))
        return fail(file.name, "its data is not a sequence of chunks: " + problem);
    std::printf("%s: %s, %s in %zu bytes of data", file.name.c_str(), kind.c_str(),
                Walker::count_text(count).c_str(), size);
    if (offset > 0) std::printf(" from byte %lld", static_cast<long long>(offset));
    std::printf("\n%-12s %10s  %-10s %10s %10s  %s\n", "PATH", "OFFSET", "KIND", "STORED", "DATA", "HOLDS");
    Walker walker(static_cast<int>(depth));
    walker.hold(static_cast<int64_t>(data.size()));
    walker.list(start, count, "", 1);
    if (walker.unexamined() > 0) {
        std::fflush(stdout);
        return fail(file.name, "the listing is incomplete: " + Walker::count_text(walker.unexamined()) +
                                   " not examined (" + walker.unexamined_reason() + ")");
    }
    return kExitOk;
}

} // namespace cli
