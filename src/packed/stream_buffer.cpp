// The buffer logic shared by every kind of stream: loading and flushing blocks, the byte functions and
// their slow paths, block reads and writes, and the forward skip.
//
// After a failed load or flush a stream stays failed: it delivers and accepts nothing more (every load
// gives EOF with PS_EOF set, so loops that read until PS_EOF end; every flush fails without writing, so
// what reached the file before the failure stays as it was and nothing is written twice).
#include "packed.h"

#include "platform/crt.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

int end_of_data(PackStream *f) {
    f->flags |= PS_EOF;
    f->count = 0;
    return EOF;
}

int load_failed(PackStream *f) {
    errno = EFAULT;
    f->flags |= PS_ERROR;
    f->remaining = 0;
    return end_of_data(f);
}

// A plain read stream: one that reads its own file through its buffer.
bool reads_plain_file(const PackStream *f) {
    return f->parent == nullptr && !(f->flags & PS_WRITE);
}

// Reads the whole blocks of a request of `want` bytes (at least one block) from a plain file straight
// into `dest` with one _read: what stream_load loading them one by one and pack_fread copying them out
// would give, the same remaining, flags and errno. A read that comes up short fails as the load it cuts
// short would, but delivers the bytes it brought: they are in `dest` already, and the caller's bytes
// beyond the count delivered are never written. The number of bytes delivered.
int read_blocks_into(PackStream *f, unsigned char *dest, int want) {
    if ((f->flags & (PS_EOF | PS_ERROR)) || f->remaining <= 0) return 0;
    int n = std::min(f->remaining, want - want % PACK_BUFFER_SIZE);
    int got = crt::read(f->handle, dest, static_cast<unsigned>(n));
    if (got != n) {
        load_failed(f);
        return std::max(got, 0);
    }
    f->remaining -= n;
    f->count = 0;
    f->cursor = f->buffer;
    if (f->remaining <= 0) f->flags |= PS_EOF;
    return n;
}

// Whether a packed read stream's decoder stopped inside a match that has bytes left to copy.
bool match_has_more(const PackStream *f) {
    const auto *codec = static_cast<const LzssUnpackState *>(f->codec);
    return codec->phase == kUnpackInMatch && codec->match_index < codec->match_last;
}

// Whether handing on the waiting bytes would take the stream past the largest count a stream, a
// chunk's size field or the reader's size can hold.
bool over_size_limit(const PackStream *f, int64_t more) {
    return f->remaining + static_cast<int64_t>(f->count) + more > INT_MAX;
}

// A flush failure stays what it was: EFBIG for a stream (or the packed stream's file below it) that
// came to its size limit, EFAULT for a failed write or encoder.
int flush_failed(PackStream *f) {
    bool too_large = over_size_limit(f, 0) || ((f->flags & PS_PACKED) && over_size_limit(f->parent, 0));
    errno = too_large ? EFBIG : EFAULT;
    f->flags |= PS_ERROR;
    return -1;
}

// Writes whole blocks from `source` (avail bytes, more than one block) straight to a plain file with one
// _write, the stream's buffer being empty: those blocks that flushing byte by byte would hand on within
// this request, so the file, remaining and every result come out as they would. On a short write the
// block it cut short is left waiting in the buffer, as a failed flush leaves it. The bytes accepted.
int write_blocks_from(PackStream *f, const unsigned char *source, int avail) {
    constexpr int kBlock = PACK_BUFFER_SIZE - 1;
    // The last byte of a request stays in the buffer; so, with it, does the block it belongs to.
    int n = (avail - 1) / kBlock * kBlock;
    int written = crt::write(f->handle, source, static_cast<unsigned>(n));
    if (written == n) {
        f->remaining += n;
        return n;
    }
    int whole = std::max(written, 0) / kBlock * kBlock;
    f->remaining += whole;
    std::memcpy(f->buffer, source + whole, kBlock);
    f->count = kBlock;
    f->cursor = f->buffer + kBlock;
    flush_failed(f);
    return whole + kBlock;
}

} // namespace

int stream_load(PackStream *f) {
    if (f->flags & (PS_EOF | PS_ERROR)) return end_of_data(f);
    if (f->remaining <= 0) return end_of_data(f);
    int n = std::min(f->remaining, PACK_BUFFER_SIZE);
    int got;
    if (f->parent == nullptr) {
        if (crt::read(f->handle, f->buffer, static_cast<unsigned>(n)) != n) return load_failed(f);
        got = n;
    } else {
        PackStream *parent = f->parent;
        bool packed = f->flags & PS_PACKED;
        got = packed ? lzss_decode_block(parent, static_cast<LzssUnpackState *>(f->codec), n, f->buffer)
                     : pack_fread(f->buffer, n, parent);
        // A match that the last compressed bytes began may still have bytes to give: keep remaining
        // for them. A block that ended on a match's last byte leaves the decoder inside that match with
        // nothing to give, and the data ends here.
        if ((parent->flags & PS_EOF) && !(packed && match_has_more(f))) f->remaining = 0;
        if (parent->flags & PS_ERROR) return load_failed(f);
        if (got == 0) {
            f->remaining = 0;
            return end_of_data(f);
        }
    }
    // For a stream whose parent ended this may leave remaining negative: nothing is left either way.
    f->count = got;
    f->remaining -= got;
    f->cursor = f->buffer;
    if (--f->count <= 0 && f->remaining <= 0) f->flags |= PS_EOF;
    return *f->cursor++;
}

int stream_flush(PackStream *f, int last) {
    // A failed stream reports its failure again unless errno still holds one.
    if (f->flags & PS_ERROR) return errno != 0 ? -1 : flush_failed(f);
    if (f->count > 0) {
        // A stream never grows past what its count holds: the flush that would take it there writes
        // nothing, and the stream fails with EFBIG.
        if (over_size_limit(f, 0)) return flush_failed(f);
        bool ok = (f->flags & PS_PACKED)
                      ? lzss_encode_block(f->parent, static_cast<LzssPackState *>(f->codec), f->count,
                                          f->buffer, last) == 0
                      : crt::write(f->handle, f->buffer, static_cast<unsigned>(f->count)) == f->count;
        if (!ok) return flush_failed(f);
        f->remaining += f->count;
    }
    f->count = 0;
    f->cursor = f->buffer;
    return 0;
}

int _sort_out_getc(PackStream *f) {
    // Entered with count already decremented: 0 means the buffer held exactly one more byte.
    if (f->count == 0) {
        if (f->remaining <= 0) f->flags |= PS_EOF;
        return *f->cursor++;
    }
    return stream_load(f);
}

int _sort_out_putc(int c, PackStream *f) {
    // Entered with count incremented to 4096: hand on 4095 bytes and keep this one.
    --f->count;
    if (stream_flush(f, 0) != 0) return EOF;
    f->count = 1;
    *f->cursor++ = static_cast<unsigned char>(c);
    return c & 0xFF;
}

int pack_getc(PackStream *f) {
    return stream_getc(f);
}

int pack_putc(int c, PackStream *f) {
    return stream_putc(c, f);
}

int pack_fread(void *dest, int n, PackStream *f) {
    if (n <= 0) return n;
    auto *out = static_cast<unsigned char *>(dest);
    int done = 0;
    while (done < n) {
        // All but the buffer's last byte go by the fast path; the last one through _sort_out_getc,
        // which also marks the end of the data.
        if (f->count > 1) {
            int k = std::min(n - done, f->count - 1);
            std::memcpy(out + done, f->cursor, static_cast<size_t>(k));
            f->cursor += k;
            f->count -= k;
            done += k;
            continue;
        }
        // Whole blocks still wanted from a plain file, and none buffered: they need no buffer.
        if (f->count <= 0 && n - done >= PACK_BUFFER_SIZE && reads_plain_file(f)) {
            int got = read_blocks_into(f, out + done, n - done);
            done += got;
            if (f->flags & PS_ERROR) return done;
            if (got > 0) continue;
        }
        --f->count;
        int c = _sort_out_getc(f);
        if (c == EOF) return done;
        out[done++] = static_cast<unsigned char>(c);
    }
    return n;
}

int pack_fwrite(const void *source, int n, PackStream *f) {
    if (n <= 0) return n;
    const auto *in = static_cast<const unsigned char *>(source);
    int done = 0;
    while (done < n) {
        if (f->count < PACK_BUFFER_SIZE - 1) {
            int k = std::min(n - done, PACK_BUFFER_SIZE - 1 - f->count);
            std::memcpy(f->cursor, in + done, static_cast<size_t>(k));
            f->cursor += k;
            f->count += k;
            done += k;
            continue;
        }
        // The buffer is full and another byte has come: it is handed on. Whole blocks that follow go
        // to a plain file straight from the source.
        if (stream_flush(f, 0) != 0) return done;
        if (!(f->flags & PS_PACKED) && n - done > PACK_BUFFER_SIZE - 1 && !over_size_limit(f, n - done)) {
            done += write_blocks_from(f, in + done, n - done);
            if (f->flags & PS_ERROR) return done;
        }
    }
    return n;
}

int pack_fseek(PackStream *f, int offset) {
    if (f->flags & PS_WRITE) return -1;
    errno = 0;
    // There is no backward skip: a negative offset moves nothing.
    if (offset < 0) offset = 0;
    if (f->count > 0) {
        int k = std::min(offset, f->count);
        f->count -= k;
        f->cursor += k;
        offset -= k;
        if (f->count <= 0 && f->remaining <= 0) f->flags |= PS_EOF;
    }
    if (offset > 0) {
        int k = std::min(offset, f->remaining);
        if (f->flags & PS_PACKED) {
            // The data has to be decompressed to be skipped; a skip past the end stops there.
            for (int i = 0; i < k && !(f->flags & PS_EOF); ++i) stream_getc(f);
            return errno;
        }
        if (k > 0) {
            if (f->parent != nullptr)
                pack_fseek(f->parent, k);
            else
                crt::lseek(f->handle, k, crt::kSeekCur);
            f->remaining -= k;
        }
        if (f->remaining <= 0) f->flags |= PS_EOF;
    }
    return errno;
}
