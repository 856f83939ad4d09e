// Writing and reading a recording's header and blocks through the exported stream functions. A block
// read from a file is checked whole (its sizes, tag, order, every poll's bounds and its CRC-32) before
// any poll of it is decoded, so decoding needs no checks of its own.
#include "recording_format.h"

#include <cstdio>
#include <cstring>

namespace recording {
namespace {

constexpr int32_t kStoredMagic = 0x6B76742E; // "kvt.": a stored packed file

void put32(uint8_t *out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

void put16(uint8_t *out, unsigned v) {
    out[0] = static_cast<uint8_t>(v >> 8);
    out[1] = static_cast<uint8_t>(v);
}

uint32_t get32(const uint8_t *in) {
    return static_cast<uint32_t>(in[0]) << 24 | static_cast<uint32_t>(in[1]) << 16 |
           static_cast<uint32_t>(in[2]) << 8 | in[3];
}

unsigned get16(const uint8_t *in) {
    return static_cast<unsigned>(in[0]) << 8 | in[1];
}

// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320), bit by bit: a block is a few
// hundred bytes, written once a second.
uint32_t crc32(const uint8_t *data, int n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Checks the polls of a block's data (between its head and its CRC) for their bounds and the order of
// their key numbers, and that exactly `polls` of them fill it.
bool polls_fit(const uint8_t *data, int end, int polls) {
    int at = kBlockHeadBytes;
    for (int i = 0; i < polls; ++i) {
        if (at + 1 > end) return false;
        int advance = data[at++];
        // The first poll of a block carries its frame in full.
        if (i == 0 && advance != kFrameFollows) return false;
        if (advance == kFrameFollows) at += 4;
        at += 4;
        if (at + 2 > end) return false;
        unsigned changes = get16(data + at);
        at += 2;
        if (changes > 256 || at + 2 * static_cast<int>(changes) > end) return false;
        for (unsigned c = 1; c < changes; ++c)
            if (data[at + 2 * c] <= data[at + 2 * (c - 1)]) return false;
        at += 2 * static_cast<int>(changes);
    }
    return at == end;
}

// Reads the data of the next chunk of `file` into `data` (at most `capacity` bytes): cut_short when
// the file ends inside it, damaged when its data size does not fit.
Read read_chunk(PackStream *file, uint8_t *data, int capacity, int *size) {
    const int left = bytes_left(file);
    if (left == 0) return Read::end;
    if (left < 8) return Read::cut_short;
    PackStream *chunk = pack_fopen_chunk(file, 0);
    if (chunk == nullptr) return Read::damaged;
    const int want = chunk->remaining;
    Read result = Read::ok;
    if (want < 0 || want > capacity) {
        result = Read::damaged;
    } else {
        *size = want > 0 ? pack_fread(data, want, chunk) : 0;
        if (*size != want) result = (file->flags & PS_EOF) ? Read::cut_short : Read::damaged;
    }
    pack_fclose_chunk(chunk);
    if (result == Read::ok && (file->flags & PS_ERROR)) result = Read::cut_short;
    return result;
}

} // namespace

const char *read_problem(Read what) {
    switch (what) {
    case Read::ok: return "is whole";
    case Read::end: return "ends";
    case Read::cut_short: return "is cut short";
    case Read::damaged: return "is damaged";
    case Read::foreign: return "is not a Winbriv recording";
    case Read::newer: return "is a recording of a later Winbriv (format version above 1)";
    }
    return "cannot be read";
}

const char *this_build() {
#if defined(__EMSCRIPTEN__)
    return "Winbriv " WINBRIV_VERSION_STRING " web";
#elif defined(_WIN64)
    return "Winbriv " WINBRIV_VERSION_STRING " windows-x64";
#elif defined(_WIN32)
    return "Winbriv " WINBRIV_VERSION_STRING " windows-x86";
#else
    return "Winbriv " WINBRIV_VERSION_STRING " native";
#endif
}

bool write_header(PackStream *file, const Header &header) {
    PackStream *chunk = pack_fopen_chunk(file, 0);
    if (chunk == nullptr) return false;
    const size_t name_length = std::strlen(header.build);
    pack_mputl(kMagic, chunk);
    pack_mputw(header.version, chunk);
    pack_mputw(header.width, chunk);
    pack_mputw(header.height, chunk);
    pack_putc(static_cast<int>(name_length), chunk);
    pack_fwrite(header.build, static_cast<int>(name_length), chunk);
    pack_fclose_chunk(chunk);
    return !(file->flags & PS_ERROR);
}

PackStream *open_for_reading(const char *name, bool *readable) {
    PackStream *file = pack_fopen(name, "r");
    *readable = file != nullptr;
    if (file == nullptr) return nullptr;
    if (pack_mgetl(file) != kStoredMagic) {
        pack_fclose(file);
        return nullptr;
    }
    return file;
}

Read read_header(PackStream *file, Header &header) {
    uint8_t data[4 + 2 * 3 + 1 + kBuildNameMax];
    int size = 0;
    const Read read = read_chunk(file, data, sizeof data, &size);
    if (read == Read::end || read == Read::cut_short) return read == Read::end ? Read::foreign : read;
    if (read != Read::ok || size < 11 || static_cast<int32_t>(get32(data)) != kMagic) return Read::foreign;
    header.version = static_cast<int>(get16(data + 4));
    if (header.version > kVersion) return Read::newer;
    if (header.version < 1 || size != 11 + data[10]) return Read::damaged;
    header.width = static_cast<int>(get16(data + 6));
    header.height = static_cast<int>(get16(data + 8));
    std::memcpy(header.build, data + 11, data[10]);
    header.build[data[10]] = '\0';
    return Read::ok;
}

int encode_poll(uint8_t *out, const Poll &poll, const uint8_t before[256], uint32_t previous_frame,
                bool first) {
    int at = 0;
    const uint32_t advance = poll.frame - previous_frame;
    if (first || poll.frame < previous_frame || advance >= kFrameFollows) {
        out[at++] = kFrameFollows;
        put32(out + at, poll.frame);
        at += 4;
    } else {
        out[at++] = static_cast<uint8_t>(advance);
    }
    put32(out + at, static_cast<uint32_t>(poll.status));
    at += 4;
    uint8_t *count = out + at;
    at += 2;
    unsigned changes = 0;
    for (int k = 0; k < 256; ++k) {
        if (poll.keys[k] == before[k]) continue;
        out[at++] = static_cast<uint8_t>(k);
        out[at++] = poll.keys[k];
        ++changes;
    }
    put16(count, changes);
    return at;
}

int finish_block(uint8_t *data, int size, uint32_t first_poll, int polls) {
    put32(data, static_cast<uint32_t>(kBlockTag));
    put32(data + 4, first_poll);
    put16(data + 8, static_cast<unsigned>(polls));
    put32(data + size, crc32(data, size));
    return size + 4;
}

bool write_block(PackStream *file, const uint8_t *data, int size) {
    PackStream *chunk = pack_fopen_chunk(file, 1);
    if (chunk == nullptr) return false;
    pack_fwrite(data, size, chunk);
    pack_fclose_chunk(chunk);
    return !(file->flags & PS_ERROR);
}

Read read_block(PackStream *file, uint32_t first_poll, uint8_t *data, int *size, int *polls) {
    const Read read = read_chunk(file, data, kMaxBlockBytes, size);
    if (read != Read::ok) return read;
    if (*size < kBlockHeadBytes + 4) return Read::damaged;
    const int end = *size - 4;
    *polls = static_cast<int>(get16(data + 8));
    if (static_cast<int32_t>(get32(data)) != kBlockTag || get32(data + 4) != first_poll || *polls < 1 ||
        *polls > kBlockPolls || get32(data + end) != crc32(data, end) || !polls_fit(data, end, *polls))
        return Read::damaged;
    return Read::ok;
}

void decode_poll(const uint8_t *data, int *at, bool first, Poll &poll) {
    int i = *at;
    const int advance = data[i++];
    if (advance == kFrameFollows) {
        poll.frame = get32(data + i);
        i += 4;
    } else {
        poll.frame += static_cast<uint32_t>(advance);
    }
    poll.status = static_cast<int32_t>(get32(data + i));
    i += 4;
    const unsigned changes = get16(data + i);
    i += 2;
    if (first) std::memset(poll.keys, 0, sizeof poll.keys);
    for (unsigned c = 0; c < changes; ++c, i += 2) poll.keys[data[i]] = data[i + 1];
    *at = i;
}

int bytes_left(const PackStream *file) {
    return file->count + (file->remaining > 0 ? file->remaining : 0);
}

} // namespace recording
