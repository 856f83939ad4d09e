// The pixel primitives on a locked screen or memory bitmap: one address computation each, after one
// test that the bitmap is locked (a branch that a drawing loop always takes the same way).
#include "winbriv.h"

#include <cstddef>
#include <cstring>

namespace {

// Where pixel (x, y) lives. The row offset is computed at the width of an address, so rows beyond 2 GiB
// into a large bitmap are reached instead of overflowing a 32-bit product.
unsigned char *pixel_at(GfxBitmap *bitmap, int32_t x, int32_t y) {
    return bitmap->pixel_base + static_cast<ptrdiff_t>(y) * bitmap->pitch + x;
}

bool unlocked(const GfxBitmap *bitmap) {
    return bitmap == nullptr || bitmap->pixel_base == nullptr;
}

// What getpixel answers for a bitmap that is not locked: outside -128..127, and colour 0 in its low 8 bits.
constexpr int32_t kNoPixel = -256;

} // namespace

void putpixel(GfxBitmap *bitmap, int32_t x, int32_t y, int32_t color) {
    if (unlocked(bitmap)) return;
    *pixel_at(bitmap, x, y) = static_cast<unsigned char>(color);
}

int32_t getpixel(GfxBitmap *bitmap, int32_t x, int32_t y) {
    if (unlocked(bitmap)) return kNoPixel;
    // A signed byte, widened: colours 128..255 read back as -128..-1.
    return static_cast<signed char>(*pixel_at(bitmap, x, y));
}

void hline(GfxBitmap *bitmap, int32_t x1, int32_t y, int32_t x2, int32_t color) {
    // x2 - x1 + 1 modulo 2^32, as the DLL's 32-bit arithmetic counts it: x1 = INT_MIN, x2 = INT_MAX is 0.
    uint32_t count = static_cast<uint32_t>(x2) - static_cast<uint32_t>(x1) + 1u;
    if (count == 0 || unlocked(bitmap)) return;
    unsigned char *p = pixel_at(bitmap, x1, y);
    auto c = static_cast<unsigned char>(color);
    // Four pixels per 32-bit store, from the start address as it is, then the last one to three bytes.
    uint32_t word = c * 0x01010101u;
    for (uint32_t i = count / 4; i > 0; --i, p += 4) std::memcpy(p, &word, 4);
    for (uint32_t i = count % 4; i > 0; --i) *p++ = c;
}
