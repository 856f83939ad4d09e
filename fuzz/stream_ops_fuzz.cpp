// Property: a script of read operations (bytes, blocks, lines, skips with extreme offsets, words) on a
// plain file, a stored file, a packed file, the raw bytes of a packed or stored file, or a chunk, gives
// exactly what a model of the data as a plain byte sequence gives, end-of-file flag included; no call
// writes past what it returns, none fails, and closing a chunk leaves its enclosing stream after it.
//
// Input: a kind byte, a repeat byte, a 16-bit data length, the data (repeated 1..16 times, so that
// streams cross their 4096-byte blocks), then the script, one operation byte and its operand each.
#include "fuzz_input.h"

#include "winbriv.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace {

enum Kind { kPlain, kStored, kPacked, kRawPacked, kRawStored, kStoredChunk, kPackedChunk, kKinds };

constexpr char kAfterChunk = 'Z';

// What the stream must deliver, and how far it has got: the whole model.
struct Model {
    std::string data;
    size_t at = 0;
    bool eof = false;
    size_t left() const { return data.size() - at; }
    // One byte as pack_getc gives it: the end-of-file flag is set with the last byte, or by a read at
    // the end.
    int getc() {
        if (at == data.size()) {
            eof = true;
            return EOF;
        }
        int c = static_cast<unsigned char>(data[at++]);
        if (at == data.size()) eof = true;
        return c;
    }
    // A word reader: n bytes in file order, or EOF (and the bytes there were consumed) if fewer are left.
    bool bytes(int n, unsigned out[4]) {
        for (int i = 0; i < n; ++i) {
            int c = getc();
            if (c == EOF) return false;
            out[i] = static_cast<unsigned>(c);
        }
        return true;
    }
};

// Writes the data as a file of the given kind and opens it for reading; the enclosing file stream of a
// chunk goes to `file`.
PackStream *open_as(Kind kind, const std::string &name, const std::string &data, PackStream **file) {
    *file = nullptr;
    switch (kind) {
    case kPlain: fuzz_write_file(name, data); return pack_fopen(name.c_str(), "r");
    case kStored:
    case kRawStored:
        fuzz_write_file(name, "kvt." + data);
        return pack_fopen(name.c_str(), kind == kStored ? "rp" : "r");
    case kPacked:
    case kRawPacked: {
        PackStream *out = pack_fopen(name.c_str(), "wp");
        fuzz_require(out != nullptr && pack_fwrite(data.data(), static_cast<int>(data.size()), out) ==
                                           static_cast<int>(data.size()),
                     "a packed file is written");
        fuzz_require(pack_fclose(out) == 0, "a packed file closes");
        return pack_fopen(name.c_str(), kind == kPacked ? "rp" : "r");
    }
    default: {
        PackStream *out = pack_fopen(name.c_str(), "w");
        PackStream *chunk = pack_fopen_chunk(out, kind == kPackedChunk);
        fuzz_require(chunk != nullptr, "a chunk opens for writing");
        fuzz_require(pack_fwrite(data.data(), static_cast<int>(data.size()), chunk) ==
                         static_cast<int>(data.size()),
                     "a chunk is written");
        fuzz_require(pack_fclose_chunk(chunk) == out, "a written chunk closes into its file");
        pack_putc(kAfterChunk, out);
        fuzz_require(pack_fclose(out) == 0, "a file of one chunk closes");
        *file = pack_fopen(name.c_str(), "r");
        fuzz_require(*file != nullptr, "the file of a chunk opens");
        return pack_fopen_chunk(*file, 0);
    }
    }
}

// A count operand: an extreme value, one near what is left of the data, a block size, or a small one.
int count_operand(FuzzReader &in, const Model &m) {
    const long long left = static_cast<long long>(m.left());
    long long n = 0;
    switch (in.byte() % 12) {
    case 0: n = INT_MAX; break;
    case 1: n = INT_MIN; break;
    case 2: n = -1; break;
    case 3: n = 0; break;
    case 4: n = left; break;
    case 5: n = left + 1; break;
    case 6: n = left - 1; break;
    case 7: n = 4095; break;
    case 8: n = 4096; break;
    case 9: n = 4097; break;
    default: n = in.byte(); break;
    }
    return static_cast<int>(n);
}

// Space for a call that may store up to n bytes: no more than the data has left, and a guard pattern
// behind what is expected, which must survive.
struct Destination {
    std::vector<char> bytes;
    explicit Destination(size_t n) : bytes(n + 16, '\x5A') {}
    bool untouched_from(size_t from) const {
        return std::all_of(bytes.begin() + static_cast<long>(from), bytes.end(),
                           [](char c) { return c == '\x5A'; });
    }
};

void step(FuzzReader &in, PackStream *f, Model &m) {
    errno = 0;
    const uint8_t op = in.byte() % 9;
    switch (op) {
    case 0: fuzz_require(pack_getc(f) == m.getc(), "pack_getc gives the next byte"); break;
    case 1: fuzz_require(pack_getc_inline(f) == m.getc(), "pack_getc_inline gives the next byte"); break;
    case 2: {
        int n = count_operand(in, m);
        size_t expect = n > 0 ? std::min(static_cast<size_t>(n), m.left()) : 0;
        Destination dest(expect);
        int got = pack_fread(dest.bytes.data(), n, f);
        fuzz_require(got == (n <= 0 ? n : static_cast<int>(expect)), "pack_fread gives the count there is");
        fuzz_require(dest.untouched_from(expect), "pack_fread stores no more than it returns");
        fuzz_require(expect == 0 || std::memcmp(dest.bytes.data(), m.data.data() + m.at, expect) == 0,
                     "pack_fread gives the next bytes");
        for (size_t i = 0; i < expect; ++i) m.getc();
        if (n > 0 && static_cast<size_t>(n) > expect) m.getc();
        break;
    }
    case 3: {
        int max = count_operand(in, m);
        // At most the rest of the data and a terminating zero are stored.
        size_t room = max > 0 ? std::min(static_cast<size_t>(max), m.left() + 1) : 0;
        Destination dest(room);
        char *result = pack_fgets(dest.bytes.data(), max, f);
        if (max <= 0) {
            fuzz_require(result == nullptr && dest.untouched_from(0),
                         "pack_fgets without room stores nothing");
            break;
        }
        std::string line;
        bool ended = m.eof;
        if (!ended) {
            while (line.size() + 1 < static_cast<size_t>(max)) {
                int c = m.getc();
                if (c == EOF || c == '\n') break;
                if (c != '\r') line += static_cast<char>(c);
            }
        }
        fuzz_require(result == (ended ? nullptr : dest.bytes.data()), "pack_fgets gives its destination");
        fuzz_require(std::memcmp(dest.bytes.data(), line.c_str(), line.size() + 1) == 0,
                     "pack_fgets stores the line");
        fuzz_require(dest.untouched_from(line.size() + 1), "pack_fgets stores no more than the line");
        break;
    }
    case 4: {
        int offset = count_operand(in, m);
        fuzz_require(pack_fseek(f, offset) == 0, "pack_fseek on a read stream gives 0");
        if (offset > 0) {
            m.at += std::min(static_cast<size_t>(offset), m.left());
            if (m.at == m.data.size()) m.eof = true;
        }
        break;
    }
    default: {
        unsigned b[4];
        // 5 pack_igetw, 6 pack_mgetw, 7 pack_igetl, 8 pack_mgetl.
        const bool four = op >= 7;
        const bool intel = op == 5 || op == 7;
        int32_t want = EOF;
        if (m.bytes(four ? 4 : 2, b)) {
            uint32_t v = four ? (intel ? b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24
                                       : b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3])
                              : (intel ? b[0] | b[1] << 8 : b[0] << 8 | b[1]);
            want = static_cast<int32_t>(v);
        }
        int32_t got =
            four ? (intel ? pack_igetl(f) : pack_mgetl(f)) : (intel ? pack_igetw(f) : pack_mgetw(f));
        fuzz_require(got == want, "a word reader gives the next bytes in its order");
        break;
    }
    }
    fuzz_require(((f->flags & PS_EOF) != 0) == m.eof, "the end-of-file flag is set with the last byte");
    fuzz_require((f->flags & PS_ERROR) == 0, "no read of good data fails");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzReader in(data, size);
    const auto kind = static_cast<Kind>(in.byte() % kKinds);
    const int repeat = in.byte() % 16 + 1;
    const std::string piece = in.bytes(in.word());
    Model m;
    for (int i = 0; i < repeat; ++i) m.data += piece;
    const std::string name = fuzz_scratch_name(".stream");
    PackStream *file = nullptr;
    PackStream *f = open_as(kind, name, m.data, &file);
    fuzz_require(f != nullptr, "the stream opens");
    // A stored or packed file read raw gives its bytes, the magic number first.
    if (kind == kRawPacked || kind == kRawStored) m.data = fuzz_read_file(name);
    // Opening a stored file for packed reading reads its magic number, the last byte when no data follows.
    m.eof = kind == kStored && m.data.empty();
    fuzz_require(((f->flags & PS_EOF) != 0) == m.eof, "a new stream is at its end only with no data");

    for (int steps = 0; !in.empty() && steps < 2000; ++steps) step(in, f, m);

    if (file != nullptr) {
        fuzz_require(pack_fclose_chunk(f) == file, "a read chunk closes into its file");
        fuzz_require(pack_getc(file) == kAfterChunk, "a closed chunk leaves its file after it");
        f = file;
    }
    fuzz_require(pack_fclose(f) == 0, "the stream closes");
    std::remove(name.c_str());
    return 0;
}
