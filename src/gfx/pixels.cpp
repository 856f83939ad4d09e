// The pixel primitives on a locked screen or memory bitmap: one address computation each, no tests.
#include "winbriv.h"

#include <cstring>

void putpixel(GfxBitmap *bitmap, int32_t x, int32_t y, int32_t color) {
    bitmap->pixel_base[y * bitmap->pitch + x] = static_cast<unsigned char>(color);
}

int32_t getpixel(GfxBitmap *bitmap, int32_t x, int32_t y) {
    // A signed byte, widened: colours 128..255 read back as -128..-1.
    return static_cast<signed char>(bitmap->pixel_base[y * bitmap->pitch + x]);
}

void hline(GfxBitmap *bitmap, int32_t x1, int32_t y, int32_t x2, int32_t color) {
    uint32_t count = static_cast<uint32_t>(x2 - x1 + 1);
    if (count == 0) return;
    unsigned char *p = bitmap->pixel_base + y * bitmap->pitch + x1;
    auto c = static_cast<unsigned char>(color);
    // Four pixels per 32-bit store, from the start address as it is, then the last one to three bytes.
    uint32_t word = c * 0x01010101u;
    for (uint32_t i = count / 4; i > 0; --i, p += 4) std::memcpy(p, &word, 4);
    for (uint32_t i = count % 4; i > 0; --i) *p++ = c;
}
