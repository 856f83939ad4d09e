// The buffer logic shared by every kind of stream: loading and flushing blocks, the byte functions and
// their slow paths, block reads and writes, and the forward skip.
//
// After a failed load or flush a stream stays failed: it delivers and accepts nothing more (every load
// gives EOF with PS_EOF set, so loops that read until PS_EOF end; every flush fails without writing, so
// what reached the file before the failure stays as it was and nothing is written twice).
#include "packed.h"

#include "platform/crt.h"

#include <algorithm>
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

// Loads the next block of a plain file straight into `dest`, with the effects of stream_load loading it
// into the buffer and pack_fread copying it all out: the same single read of up to 4096 bytes, the
// same remaining, count, flags and errno. The number of bytes, 0 at the end of the data or on failure.
int load_into(PackStream *f, unsigned char *dest) {
    if ((f->flags & (PS_EOF | PS_ERROR)) || f->remaining <= 0) {
        end_of_data(f);
        return 0;
    }
    int n = std::min(f->remaining, PACK_BUFFER_SIZE);
    if (crt::read(f->handle, dest, static_cast<unsigned>(n)) != n) {
        load_failed(f);
        return 0;
    }
    f->remaining -= n;
    f->count = 0;
    f->cursor = f->buffer + n;
    if (f->remaining <= 0) f->flags |= PS_EOF;
    return n;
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
        // A match that the last compressed bytes began still has bytes to give: keep remaining for them.
        if ((parent->flags & PS_EOF) &&
            !(packed && static_cast<LzssUnpackState *>(f->codec)->phase == kUnpackInMatch))
            f->remaining = 0;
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
    if (f->flags & PS_ERROR) {
        errno = EFAULT;
        return -1;
    }
    if (f->count > 0) {
        bool ok = (f->flags & PS_PACKED)
                      ? lzss_encode_block(f->parent, static_cast<LzssPackState *>(f->codec), f->count,
                                          f->buffer, last) == 0
                      : crt::write(f->handle, f->buffer, static_cast<unsigned>(f->count)) == f->count;
        if (!ok) {
            errno = EFAULT;
            f->flags |= PS_ERROR;
            return -1;
        }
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
        // A whole block still wanted from a plain file, and none buffered: it needs no buffer.
        if (f->count <= 0 && n - done >= PACK_BUFFER_SIZE && f->parent == nullptr && !(f->flags & PS_WRITE)) {
            int got = load_into(f, out + done);
            if (got == 0) return done;
            done += got;
            continue;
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
        ++f->count;
        if (_sort_out_putc(in[done], f) != in[done]) return done;
        ++done;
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
