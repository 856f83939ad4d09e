// Words and long words in Intel and Motorola order, and text lines, on top of the byte functions.
#include "packed.h"

#include <cerrno>

namespace {

// Reads n bytes in file order; false at the first one missing (later bytes are not read).
bool read_bytes(PackStream *f, int n, unsigned bytes[4]) {
    for (int i = 0; i < n; ++i) {
        int c = stream_getc(f);
        if (c == EOF) return false;
        bytes[i] = static_cast<unsigned>(c);
    }
    return true;
}

// Puts each byte, stopping at the first that does not come back as put.
bool write_bytes(PackStream *f, int n, const unsigned bytes[4]) {
    for (int i = 0; i < n; ++i)
        if (stream_putc(static_cast<int>(bytes[i]), f) != static_cast<int>(bytes[i])) return false;
    return true;
}

} // namespace

int pack_igetw(PackStream *f) {
    unsigned b[4];
    if (!read_bytes(f, 2, b)) return EOF;
    return static_cast<int>(b[0] | b[1] << 8);
}

int32_t pack_igetl(PackStream *f) {
    unsigned b[4];
    if (!read_bytes(f, 4, b)) return EOF;
    return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24);
}

int pack_mgetw(PackStream *f) {
    unsigned b[4];
    if (!read_bytes(f, 2, b)) return EOF;
    return static_cast<int>(b[0] << 8 | b[1]);
}

int32_t pack_mgetl(PackStream *f) {
    unsigned b[4];
    if (!read_bytes(f, 4, b)) return EOF;
    return static_cast<int32_t>(b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]);
}

int pack_iputw(int w, PackStream *f) {
    auto v = static_cast<unsigned>(w);
    const unsigned b[4] = {v & 0xFF, v >> 8 & 0xFF};
    return write_bytes(f, 2, b) ? w : EOF;
}

int32_t pack_iputl(int32_t l, PackStream *f) {
    auto v = static_cast<uint32_t>(l);
    const unsigned b[4] = {v & 0xFF, v >> 8 & 0xFF, v >> 16 & 0xFF, v >> 24};
    return write_bytes(f, 4, b) ? l : EOF;
}

int pack_mputw(int w, PackStream *f) {
    auto v = static_cast<unsigned>(w);
    const unsigned b[4] = {v >> 8 & 0xFF, v & 0xFF};
    return write_bytes(f, 2, b) ? w : EOF;
}

int32_t pack_mputl(int32_t l, PackStream *f) {
    auto v = static_cast<uint32_t>(l);
    const unsigned b[4] = {v >> 24, v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF};
    return write_bytes(f, 4, b) ? l : EOF;
}

char *pack_fgets(char *dest, int max, PackStream *f) {
    // A buffer of no bytes has no room even for the terminating zero.
    if (max <= 0) return nullptr;
    if (f->flags & PS_EOF) {
        dest[0] = '\0';
        return nullptr;
    }
    int stored = 0;
    while (stored < max - 1) {
        int c = stream_getc(f);
        if (c == EOF || c == '\n') break;
        if (c == '\r') continue;
        dest[stored++] = static_cast<char>(c);
    }
    dest[stored] = '\0';
    return errno != 0 ? nullptr : dest;
}

int pack_fputs(const char *string, PackStream *f) {
    for (const char *p = string; *p != '\0'; ++p) {
        if (*p == '\n') stream_putc('\r', f);
        stream_putc(static_cast<signed char>(*p), f);
    }
    return errno != 0 ? -1 : 0;
}
