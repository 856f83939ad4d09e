// The pixel loops of Blt. Fills and copies go a row at a time through memset and memmove (one call for
// the whole area when its rows are contiguous); the colour-key copy takes 16 pixels at a time with SSE2,
// skipping runs that are all transparent and storing runs that are all opaque unchanged.
#include "blitter.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace standin {
namespace {

// Rows go bottom-up when the destination lies after the source in memory, so that an overlapping
// source row is read before it is overwritten; otherwise top-down.
bool bottom_up(PixelArea dest, PixelArea source) {
    return reinterpret_cast<uintptr_t>(dest.first) > reinterpret_cast<uintptr_t>(source.first);
}

// Whether each destination row overlaps its own source row: same pitch, starts less than a row apart.
// Rows of different surfaces never do.
bool rows_overlap(PixelArea dest, PixelArea source, int width) {
    const uintptr_t d = reinterpret_cast<uintptr_t>(dest.first);
    const uintptr_t s = reinterpret_cast<uintptr_t>(source.first);
    return dest.pitch == source.pitch && d != s && (d > s ? d - s : s - d) < static_cast<uintptr_t>(width);
}

// One row of the colour-key copy: pixels with (v - low) mod 256 > span are copied.
void keyed_row(uint8_t *dest, const uint8_t *source, int width, uint8_t low, uint8_t span) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i lows = _mm_set1_epi8(static_cast<char>(low));
    const __m128i spans = _mm_set1_epi8(static_cast<char>(span));
    const __m128i zero = _mm_setzero_si128();
    for (; x + 16 <= width; x += 16) {
        __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + x));
        // Saturating subtraction leaves 0 exactly where pixel - low <= span: the transparent pixels.
        __m128i transparent = _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(pixels, lows), spans), zero);
        int mask = _mm_movemask_epi8(transparent);
        if (mask == 0xFFFF) continue;
        auto *out = reinterpret_cast<__m128i *>(dest + x);
        if (mask != 0) {
            __m128i kept = _mm_and_si128(transparent, _mm_loadu_si128(out));
            pixels = _mm_or_si128(kept, _mm_andnot_si128(transparent, pixels));
        }
        _mm_storeu_si128(out, pixels);
    }
#endif
    for (; x < width; ++x) {
        uint8_t v = source[x];
        if (static_cast<uint8_t>(v - low) > span) dest[x] = v;
    }
}

} // namespace

void fill_area(PixelArea dest, int width, int height, uint8_t value) {
    if (width <= 0 || height <= 0) return;
    if (dest.pitch == width) {
        std::memset(dest.first, value, static_cast<size_t>(width) * static_cast<size_t>(height));
        return;
    }
    for (int y = 0; y < height; ++y)
        std::memset(dest.first + y * dest.pitch, value, static_cast<size_t>(width));
}

void copy_area(PixelArea dest, PixelArea source, int width, int height) {
    if (width <= 0 || height <= 0) return;
    if (dest.pitch == width && source.pitch == width) {
        std::memmove(dest.first, source.first, static_cast<size_t>(width) * static_cast<size_t>(height));
        return;
    }
    if (bottom_up(dest, source)) {
        for (int y = height - 1; y >= 0; --y)
            std::memmove(dest.first + y * dest.pitch, source.first + y * source.pitch,
                         static_cast<size_t>(width));
    } else {
        for (int y = 0; y < height; ++y)
            std::memmove(dest.first + y * dest.pitch, source.first + y * source.pitch,
                         static_cast<size_t>(width));
    }
}

void copy_area_keyed(PixelArea dest, PixelArea source, int width, int height, uint8_t low, uint8_t high) {
    if (width <= 0 || height <= 0) return;
    const uint8_t span = static_cast<uint8_t>(high - low);
    // A row that overlaps its own destination (same rows, columns shifted) is read out whole first.
    const bool same_rows = rows_overlap(dest, source, width);
    std::vector<uint8_t> row;
    if (same_rows) row.resize(static_cast<size_t>(width));
    auto one_row = [&](int y) {
        const uint8_t *from = source.first + y * source.pitch;
        if (same_rows) {
            std::memcpy(row.data(), from, row.size());
            from = row.data();
        }
        keyed_row(dest.first + y * dest.pitch, from, width, low, span);
    };
    if (bottom_up(dest, source)) {
        for (int y = height - 1; y >= 0; --y) one_row(y);
    } else {
        for (int y = 0; y < height; ++y) one_row(y);
    }
}

} // namespace standin
