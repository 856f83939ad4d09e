// PCX images: 8 bits per pixel, one plane, run-length packets, and a 256-colour palette after a byte
// 12 at the end. The reader is lenient about what it can decode (a file cut short gives colour 255,
// junk before the palette marker is skipped) but checks the sizes before it allocates: the lines'
// decoded bytes must be ones the file's pixel data could describe, and the bitmap must stay within the
// pixel limit, so a few bytes of header never cost a huge bitmap.
#include "core/globals.h"
#include "packed/packed.h"
#include "platform/limits.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int kHeaderSize = 128;
constexpr int kPaletteMarker = 12;
// The header's 16-bit fields hold width - 1 and height - 1, but also the width and the height.
constexpr int kLargestSide = 65535;
// A packet of two bytes stands for at most 63 pixels; a file cut short anywhere past its middle still
// loads, so each byte present may account for twice that.
constexpr int64_t kPixelsPerByte = 2 * 63;

// File components are 8-bit, the palette's 6-bit: / 4 one way, x 255 / 63 the other.
unsigned char from_file(int byte) {
    return static_cast<unsigned char>((byte & 0xFF) >> 2);
}
int to_file(unsigned char component) {
    return component * 255 / 63;
}

void read_colours(PackStream *f, RgbEntry *palette, int count) {
    for (int i = 0; i < count; ++i) {
        // A byte past the end of the file gives -1, whose low 8 bits are 255; the palette gets 0 then.
        int r = pack_getc(f), g = pack_getc(f), b = pack_getc(f);
        palette[i].r = r == EOF ? 0 : from_file(r);
        palette[i].g = g == EOF ? 0 : from_file(g);
        palette[i].b = b == EOF ? 0 : from_file(b);
    }
}

void write_colours(PackStream *f, const RgbEntry *palette, int count) {
    for (int i = 0; i < count; ++i) {
        pack_putc(to_file(palette[i].r), f);
        pack_putc(to_file(palette[i].g), f);
        pack_putc(to_file(palette[i].b), f);
    }
}

GfxBitmap *fail_load(PackStream *f, GfxBitmap *bitmap) {
    pack_fclose(f);
    destroy_bitmap(bitmap);
    return nullptr;
}

// One packet by the stream's byte path, which loads the next block, marks the end of the data and gives
// 255 past it: its pixel count and colour.
void read_packet(PackStream *f, int *run, int *colour) {
    int b = stream_getc(f) & 0xFF;
    *run = 1;
    if ((b & 0xC0) == 0xC0) {
        *run = b & 0x3F;
        b = stream_getc(f) & 0xFF;
    }
    *colour = b;
}

// Stores a run of pixels at columns x.. of a line, those before `width`: a loop for the short runs
// that are most of them, memset for long ones.
inline void store_run(unsigned char *row, int x, int run, int colour, int width) {
    int stop = std::min(x + run, width);
    if (stop - x > 16) {
        std::memset(row + x, colour, static_cast<size_t>(stop - x));
        return;
    }
    for (; x < stop; ++x) row[x] = static_cast<unsigned char>(colour);
}

// Decodes packets from p into row from column x on while the line has room for 70 more pixels and
// p is at least 10 bytes before last_start, so that no store needs a bound. Single pixels are taken
// eight bytes at once: the eight are copied out and the first that starts a run (its top two bits set)
// ends the single pixels there, so that noise costs no branch a pixel. A short run is stored as
// sixteen bytes. Bytes stored past the pixels decoded lie before `limit` and are overwritten by the
// packets that follow. Gives the new p; x moves.
unsigned char *decode_words(unsigned char *p, const unsigned char *last_start, unsigned char *row, int &x,
                            int limit) {
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the word decoder takes p[0] as the low byte");
    constexpr uint64_t kTopBits = 0x8080808080808080u, kEveryByte = 0x0101010101010101u;
    while (x + 70 <= limit && last_start - p >= 10) {
        if (p[0] < 0xC0) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            std::memcpy(row + x, &w, 8);
            // Little-endian: byte i of w is p[i], and w << 1 puts its bit 6 where its bit 7 is.
            uint64_t runs = w & (w << 1) & kTopBits;
            if (runs == 0) {
                p += 8;
                x += 8;
                continue;
            }
            int singles = __builtin_ctzll(runs) >> 3;
            p += singles;
            x += singles;
        }
        const int run = p[0] & 0x3F;
        const unsigned char colour = p[1];
        p += 2;
        if (run <= 16) {
            const uint64_t colours = kEveryByte * colour;
            std::memcpy(row + x, &colours, 8);
            std::memcpy(row + x + 8, &colours, 8);
        } else {
            std::memset(row + x, colour, static_cast<size_t>(run));
        }
        x += run;
    }
    return p;
}

// Decodes one line's packets into row from column x up to `limit` (at most the width and bytes per
// line), where every single pixel lies inside the bitmap and only runs need clipping to the width. The
// packets come from the stream's buffer while it holds them whole, its last byte left to the byte path
// (read_packet), so the bytes read and where the stream ends are those of reading a byte at a time.
// The column after the last packet.
int decode_span(PackStream *f, unsigned char *row, int x, int limit, int width) {
    while (x < limit) {
        if (f->count <= 2) {
            int run, colour;
            read_packet(f, &run, &colour);
            store_run(row, x, run, colour, width);
            x += run;
            continue;
        }
        unsigned char *p = f->cursor;
        // A packet may start while two more bytes may be taken, one being kept for the byte path.
        const unsigned char *last_start = p + f->count - 2;
        p = decode_words(p, last_start, row, x, limit);
        while (x < limit && p < last_start) {
            int b = *p++;
            if (b < 0xC0) {
                row[x++] = static_cast<unsigned char>(b);
                continue;
            }
            int run = b & 0x3F;
            store_run(row, x, run, *p++, width);
            x += run;
        }
        f->count -= static_cast<int>(p - f->cursor);
        f->cursor = p;
    }
    return x;
}

// Decodes the pixel lines into the bitmap, locked once for them all; false when the lock is refused.
// Columns past the bitmap's width are decoded and dropped; a packet that runs past the end of its line
// is not carried over to the next, whose first packet starts with the next byte.
bool decode_lines(PackStream *f, GfxBitmap *bitmap, int bytes_per_line) {
    if (bitmap_lock(bitmap) == nullptr) return false;
    const int width = bitmap->width;
    const int inside = std::min(width, bytes_per_line);
    for (int y = 0; y < bitmap->height; ++y) {
        unsigned char *row = bitmap->pixel_base + static_cast<ptrdiff_t>(y) * bitmap->pitch;
        int x = decode_span(f, row, 0, inside, width);
        // Padding columns past the width: decoded and dropped.
        for (int run, colour; x < bytes_per_line; x += run) read_packet(f, &run, &colour);
    }
    bitmap_unlock(bitmap);
    return true;
}

// The number of pixels from p[0] on that have its colour, at most longest: one at a time up to eight,
// then eight at a time while all eight match (short runs pay nothing for the long ones).
int run_length(const unsigned char *p, int longest) {
    int n = 1;
    while (n < longest && n < 8 && p[n] == p[0]) ++n;
    if (n < 8) return n;
    const uint64_t eight = 0x0101010101010101u * p[0];
    for (uint64_t w; n + 8 <= longest; n += 8) {
        std::memcpy(&w, p + n, 8);
        if (w != eight) break;
    }
    while (n < longest && p[n] == p[0]) ++n;
    return n;
}

// Writes one line as runs of at most 63 pixels, never across its end: a lone pixel whose top two bits
// are clear goes as it is, anything else as a count byte and the colour. The bytes gather in a local
// buffer handed on with pack_fwrite, whose fill the compiler keeps in a register.
void write_line(PackStream *f, const unsigned char *row, int width) {
    unsigned char out[256];
    int used = 0;
    for (int x = 0; x < width;) {
        const int n = run_length(row + x, std::min(width - x, 63)), v = row[x];
        if (n > 1 || v >= 0xC0) out[used++] = static_cast<unsigned char>(0xC0 | n);
        out[used++] = static_cast<unsigned char>(v);
        if (used > static_cast<int>(sizeof out) - 2) {
            pack_fwrite(out, used, f);
            used = 0;
        }
        x += n;
    }
    pack_fwrite(out, used, f);
}

} // namespace

GfxBitmap *load_pcx(const char *name, RgbEntry *palette) {
    PackStream *f = pack_fopen(name, "r");
    if (f == nullptr) return nullptr;
    int64_t file_size = f->remaining;

    pack_getc(f);
    pack_getc(f);
    pack_getc(f);
    if (pack_getc(f) != 8) return fail_load(f, nullptr);
    int x_min = pack_igetw(f), y_min = pack_igetw(f), x_max = pack_igetw(f), y_max = pack_igetw(f);
    int width = x_max - x_min + 1;
    int height = y_max - y_min + 1;
    pack_igetl(f); // the two resolution words

    // The rest of the header is read before the bitmap is made, so that the sizes can be checked
    // against the file first; the header colours go to the palette only once the image is accepted.
    unsigned char header_colours[48];
    for (unsigned char &c : header_colours) c = static_cast<unsigned char>(pack_getc(f));
    pack_getc(f); // reserved
    int planes = pack_getc(f);
    int bytes_per_line = pack_igetw(f);
    for (int i = 0; i < 60; ++i) pack_getc(f);

    // The lines must be ones the pixel data could describe; the bitmap, whose columns from bytes per
    // line on are left as they are made, is bounded by the pixel limit alone.
    int64_t decoded = static_cast<int64_t>(bytes_per_line) * height;
    if (width <= 0 || height <= 0 || bytes_per_line <= 0 ||
        decoded > (file_size - kHeaderSize) * kPixelsPerByte ||
        static_cast<int64_t>(width) * height > platform::pcx_pixel_limit())
        return fail_load(f, nullptr);
    GfxBitmap *bitmap = create_bitmap(width, height);
    if (bitmap == nullptr) return fail_load(f, nullptr);

    for (int i = 0; i < 16; ++i) {
        palette[i].r = from_file(header_colours[3 * i]);
        palette[i].g = from_file(header_colours[3 * i + 1]);
        palette[i].b = from_file(header_colours[3 * i + 2]);
    }
    if (planes != 1) return fail_load(f, bitmap);
    if (!decode_lines(f, bitmap, bytes_per_line)) {
        errno = EFAULT;
        return fail_load(f, bitmap);
    }

    // The palette follows the first byte 12 after the pixels; bytes before it are skipped.
    while (!(f->flags & PS_EOF)) {
        if (pack_getc(f) == kPaletteMarker) {
            read_colours(f, palette, 256);
            break;
        }
    }
    if (pack_fclose(f) != 0) {
        destroy_bitmap(bitmap);
        return nullptr;
    }
    return bitmap;
}

int save_pcx(const char *name, GfxBitmap *bitmap, const RgbEntry *palette) {
    // Refused before the file is opened, so that a file of that name is left as it was: no bitmap (the
    // screen without a mode), a sub-bitmap, or no DirectDraw object.
    if (bitmap == nullptr || bitmap->surface == nullptr || ddraw == nullptr) return errno = EFAULT;
    int width = bitmap->width, height = bitmap->height;
    // The header cannot describe a larger image: refused before the file is made.
    if (width > kLargestSide || height > kLargestSide) return errno = EINVAL;
    PackStream *f = pack_fopen(name, "w");
    if (f == nullptr) return errno;

    for (int b : {10, 5, 1, 8}) pack_putc(b, f);
    for (int w : {0, 0, width - 1, height - 1, 320, 200}) pack_iputw(w, f);
    write_colours(f, palette, 16);
    pack_putc(0, f);
    pack_putc(1, f);
    for (int w : {width, 1, width, height}) pack_iputw(w, f);
    for (int i = 0; i < 54; ++i) pack_putc(0, f);

    for (int y = 0; y < height; ++y) {
        // A bitmap that cannot be locked (a sub-bitmap, a lost surface) ends the file here.
        if (bitmap_lock(bitmap) == nullptr) {
            pack_fclose(f);
            return errno = EFAULT;
        }
        write_line(f, bitmap->pixel_base + static_cast<ptrdiff_t>(y) * bitmap->pitch, width);
        bitmap_unlock(bitmap);
    }

    pack_putc(kPaletteMarker, f);
    write_colours(f, palette, 256);
    return pack_fclose(f);
}
