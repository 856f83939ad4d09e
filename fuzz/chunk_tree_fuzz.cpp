// Property: a tree of stored and compressed chunks, up to 12 deep, written into a plain, stored or
// packed file, holds headers whose sizes count each body and its data, and reads back as it was
// written, whatever mix of reads takes it apart and wherever a chunk is closed before its end; a write
// stopped by closing the innermost chunk with pack_fclose gives the file of the tree cut at that point;
// and no temporary file is left behind.
//
// Input: the file's mode (plain, stored, stored read raw, packed, packed with the stored magic first),
// a 16-bit cut position (counted in items, in the order they are written), then the tree as a sequence
// of items, each an item byte and a byte choosing how it is written and read.
#include "fuzz_input.h"

#include "winbriv.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxDepth = 12;
constexpr int kMaxChunks = 32;
constexpr size_t kMaxBytes = 64 << 10;

struct Node;

// Bytes of data, or a chunk.
struct Item {
    std::string bytes;
    std::unique_ptr<Node> child;
    uint8_t how; // which functions write and read it, and whether a read stops early here
};

struct Node {
    bool packed = false;
    std::vector<Item> items;
};

struct Limits {
    int chunks = 0;
    size_t bytes = 0;
};

// Item bytes: 4k + 0 opens a chunk (compressed if bit 2 is set), 4k + 1 ends it, 4k + 2 is k + 1 bytes
// taken from the input, 4k + 3 a run of (k + 1) * 257 bytes made from the next byte.
void parse(FuzzReader &in, Node &node, int depth, Limits &limits) {
    while (!in.empty()) {
        const uint8_t b = in.byte();
        const uint8_t how = in.byte();
        Item item{std::string(), nullptr, how};
        switch (b % 4) {
        case 0:
            if (depth == kMaxDepth || limits.chunks == kMaxChunks) continue;
            ++limits.chunks;
            item.child = std::make_unique<Node>();
            item.child->packed = (b & 4) != 0;
            parse(in, *item.child, depth + 1, limits);
            break;
        case 1:
            if (depth > 0) return;
            continue;
        case 2: item.bytes = in.bytes(b / 4 + 1u); break;
        default: {
            const uint8_t seed = in.byte();
            size_t n = std::min<size_t>((b / 4 + 1u) * 257u, kMaxBytes - limits.bytes);
            for (size_t i = 0; i < n; ++i)
                item.bytes += static_cast<char>(seed & 1 ? seed : (i * seed) >> 4 ^ i);
        }
        }
        limits.bytes += item.bytes.size();
        node.items.push_back(std::move(item));
    }
}

// The tree as far as the item numbered `cut`: a chunk open at that point keeps what came before it.
Node cut_at(const Node &node, long cut, long &counter, bool &stopped) {
    Node out;
    out.packed = node.packed;
    for (const Item &item : node.items) {
        if (counter++ == cut) {
            stopped = true;
            return out;
        }
        Item copy{item.bytes, nullptr, item.how};
        if (item.child) copy.child = std::make_unique<Node>(cut_at(*item.child, cut, counter, stopped));
        out.items.push_back(std::move(copy));
        if (stopped) break;
    }
    return out;
}

long count_items(const Node &node) {
    long n = 0;
    for (const Item &item : node.items) n += 1 + (item.child ? count_items(*item.child) : 0);
    return n;
}

void write_bytes(PackStream *f, const Item &item) {
    const auto &b = item.bytes;
    const int size = static_cast<int>(b.size());
    switch (item.how % 4) {
    case 0:
        for (char c : b) fuzz_require(pack_putc(c, f) == (c & 0xFF), "pack_putc puts a byte");
        break;
    case 1: fuzz_require(pack_fwrite(b.data(), size, f) == size, "pack_fwrite puts a block"); break;
    case 2:
        for (int at = 0, step = item.how / 4 + 1; at < size; at += step) {
            int n = std::min(step, size - at);
            fuzz_require(pack_fwrite(b.data() + at, n, f) == n, "pack_fwrite puts a piece");
        }
        break;
    default:
        for (char c : b) fuzz_require(pack_putc_inline(c, f) == (c & 0xFF), "pack_putc_inline puts a byte");
    }
}

// Writes the items into f; at the item numbered `cut` closes f with pack_fclose instead, which closes
// every enclosing stream up to the file, and gives false.
bool write_node(PackStream *f, const Node &node, long &counter, long cut) {
    for (const Item &item : node.items) {
        if (counter++ == cut) {
            fuzz_require(pack_fclose(f) == 0, "pack_fclose on a chunk being written closes the file");
            return false;
        }
        if (!item.child) {
            write_bytes(f, item);
            continue;
        }
        const Node &child = *item.child;
        PackStream *c = pack_fopen_chunk(f, child.packed);
        fuzz_require(c != nullptr && (c->flags & PS_WRITE), "a chunk opens for writing");
        if (!write_node(c, child, counter, cut)) return false;
        fuzz_require(pack_fclose_chunk(c) == f, "a written chunk closes into its enclosing stream");
    }
    return true;
}

bool read_matches(PackStream *f, const Item &item) {
    const auto &b = item.bytes;
    const int size = static_cast<int>(b.size());
    std::string got(b.size(), '\0');
    switch (item.how / 16 % 5) {
    case 0:
        for (char c : b)
            if (pack_getc(f) != static_cast<unsigned char>(c)) return false;
        return true;
    case 1: return pack_fread(got.data(), size, f) == size && got == b;
    case 2:
        for (int at = 0, step = item.how % 16 + 1; at < size; at += step)
            if (pack_fread(got.data() + at, std::min(step, size - at), f) != std::min(step, size - at))
                return false;
        return got == b;
    case 3: return pack_fseek(f, size) == 0;
    default: {
        // Half skipped, the rest read byte by byte through the inline fast path.
        int half = size / 2;
        if (pack_fseek(f, half) != 0) return false;
        for (int i = half; i < size; ++i)
            if (pack_getc_inline(f) != static_cast<unsigned char>(b[i])) return false;
        return true;
    }
    }
}

enum class Read { kWhole, kLeftEarly, kClosedAll };

Read read_node(PackStream *f, const Node &node, int depth) {
    for (const Item &item : node.items) {
        // Inside a chunk, some items end the reading of it early: its close must skip the rest. Fewer
        // close every stream at once.
        if (depth > 0 && item.how % 16 == 15) return Read::kLeftEarly;
        if (depth > 0 && item.how == 14) {
            fuzz_require(pack_fclose(f) == 0, "pack_fclose on a read chunk closes every stream");
            return Read::kClosedAll;
        }
        if (!item.child) {
            fuzz_require(read_matches(f, item), "the bytes read back as written");
            continue;
        }
        const Node &child = *item.child;
        PackStream *c = pack_fopen_chunk(f, 0);
        fuzz_require(c != nullptr && !(c->flags & PS_WRITE), "a chunk opens for reading");
        Read r = read_node(c, child, depth + 1);
        if (r == Read::kClosedAll) return r;
        if (r == Read::kWhole)
            fuzz_require(pack_getc(c) == EOF && (c->flags & PS_EOF), "a chunk ends with its data");
        fuzz_require(pack_fclose_chunk(c) == f, "a read chunk closes into its enclosing stream");
    }
    return Read::kWhole;
}

// Everything a read stream of the file gives, as one string.
std::string read_all(const std::string &name, const char *mode) {
    PackStream *f = pack_fopen(name.c_str(), mode);
    fuzz_require(f != nullptr, "a written file opens for reading");
    std::string out;
    char block[4096];
    for (int n; (n = pack_fread(block, sizeof block, f)) > 0;) out.append(block, static_cast<size_t>(n));
    fuzz_require(pack_fclose(f) == 0, "a written file reads to its end");
    return out;
}

int32_t big_endian_at(const std::string &data, size_t at) {
    uint32_t v = 0;
    for (size_t i = at; i < at + 4; ++i) v = v << 8 | static_cast<uint8_t>(data[i]);
    return static_cast<int32_t>(v);
}

// Walks the data of a node byte by byte, as a reader of the format would: each chunk's header gives the
// length of its body and of its data, negated when the body is compressed (whose data is read by
// unpacking the body as a packed file), and the data must be the child's, to its last byte.
bool walk(const std::string &data, size_t &at, const Node &node) {
    for (const Item &item : node.items) {
        if (!item.child) {
            if (data.compare(at, item.bytes.size(), item.bytes) != 0) return false;
            at += item.bytes.size();
            continue;
        }
        if (data.size() - at < 8) return false;
        const int32_t stored = big_endian_at(data, at), size = big_endian_at(data, at + 4);
        at += 8;
        if (stored < 0 || data.size() - at < static_cast<size_t>(stored)) return false;
        std::string content = data.substr(at, static_cast<size_t>(stored));
        at += static_cast<size_t>(stored);
        if (size < 0) {
            if (!item.child->packed) return false;
            const std::string body_name = fuzz_scratch_name(".body");
            fuzz_write_file(body_name, "kvt!" + content);
            content = read_all(body_name, "rp");
            std::remove(body_name.c_str());
            if (content.empty() || -int64_t{size} != static_cast<int64_t>(content.size())) return false;
        } else if (static_cast<size_t>(size) != content.size() || (item.child->packed && size != 0)) {
            // A compressed chunk is stored only when it holds no data: 0 cannot be negated.
            return false;
        }
        size_t inner = 0;
        if (!walk(content, inner, *item.child) || inner != content.size()) return false;
    }
    return true;
}

struct Mode {
    const char *write;
    const char *read;
    bool magic_first; // the data read begins with the stored magic number "kvt."
};

const Mode kModes[] = {
    {"w", "r", false}, {"w!", "rp", false}, {"w!", "r", true}, {"wp", "rp", false}, {"w!p", "rp", true},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_use_private_tmpdir();
    FuzzReader in(data, size);
    const Mode &mode = kModes[in.byte() % (sizeof kModes / sizeof kModes[0])];
    const unsigned cut_word = in.word();
    Node tree;
    Limits limits;
    parse(in, tree, 0, limits);
    const long cut = static_cast<long>(cut_word % (count_items(tree) + 1));
    long counter = 0;
    bool stopped = false;
    const Node expected = cut_at(tree, cut, counter, stopped);

    const std::string name = fuzz_scratch_name(".chunks");
    PackStream *f = pack_fopen(name.c_str(), mode.write);
    fuzz_require(f != nullptr, "a file opens for writing");
    counter = 0;
    if (write_node(f, tree, counter, cut)) fuzz_require(pack_fclose(f) == 0, "a file of chunks closes");
    fuzz_require(fuzz_foreign_temp_files().empty(), "writing chunks leaves no temporary file");
    if (stopped) {
        // The same file as the tree cut short, written whole.
        const std::string whole_name = fuzz_scratch_name(".whole");
        f = pack_fopen(whole_name.c_str(), mode.write);
        fuzz_require(f != nullptr, "a file opens for writing");
        counter = 0;
        write_node(f, expected, counter, -1);
        fuzz_require(pack_fclose(f) == 0, "a file of chunks closes");
        fuzz_require(fuzz_read_file(name) == fuzz_read_file(whole_name),
                     "a write stopped by pack_fclose gives the tree as far as it got");
        std::remove(whole_name.c_str());
    }

    std::string written = read_all(name, mode.read);
    if (mode.magic_first) {
        fuzz_require(written.compare(0, 4, "kvt.") == 0, "the data begins with the magic number");
        written.erase(0, 4);
    }
    size_t at = 0;
    fuzz_require(walk(written, at, expected) && at == written.size(),
                 "the chunks' headers count their bodies");

    f = pack_fopen(name.c_str(), mode.read);
    fuzz_require(f != nullptr, "a file of chunks opens for reading");
    if (mode.magic_first) fuzz_require(pack_mgetl(f) == 0x6B76742E, "the data begins with the magic number");
    if (read_node(f, expected, 0) != Read::kClosedAll) {
        fuzz_require(pack_getc(f) == EOF, "the file ends with its last chunk");
        fuzz_require(pack_fclose(f) == 0, "a file of chunks closes after reading");
    }
    std::remove(name.c_str());
    fuzz_require(fuzz_foreign_temp_files().empty(), "reading chunks leaves no temporary file");
    return 0;
}
