// The pixel loops of Blt. Fills go a row at a time through memset, copies a row at a time through
// memmove (or a loop of their own where the destination lies just past the source modulo 4096, where
// memmove slows down), both in one go for the whole area when its rows are contiguous; the colour-key copy
// takes 16 pixels at a time with SSE2, skipping runs that are all transparent and storing runs that are all
// opaque unchanged.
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

bool disjoint(const uint8_t *dest, const uint8_t *source, size_t n) {
    const uintptr_t d = reinterpret_cast<uintptr_t>(dest);
    const uintptr_t s = reinterpret_cast<uintptr_t>(source);
    return (d > s ? d - s : s - d) >= n;
}

// Copies n >= 64 bytes between disjoint blocks, 64 at a time, loading each block before storing the
// one before it. Loads that follow stores to the same low 12 bits of address wait for them: the C
// library's copy slows down tenfold when the destination starts a few bytes past the source modulo 4096.
// Loading a block ahead keeps every load before the stores it could be taken to depend on, so this loop
// keeps its speed there.
void copy_disjoint(uint8_t *dest, const uint8_t *source, size_t n) {
#if defined(__SSE2__)
    const auto *from = reinterpret_cast<const __m128i *>(source);
    __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1);
    __m128i c = _mm_loadu_si128(from + 2), d = _mm_loadu_si128(from + 3);
    const auto store = [](uint8_t *at, __m128i w, __m128i x, __m128i y, __m128i z) {
        auto *to = reinterpret_cast<__m128i *>(at);
        _mm_storeu_si128(to, w);
        _mm_storeu_si128(to + 1, x);
        _mm_storeu_si128(to + 2, y);
        _mm_storeu_si128(to + 3, z);
    };
    size_t i = 64;
    for (; i + 64 <= n; i += 64) {
        from = reinterpret_cast<const __m128i *>(source + i);
        const __m128i e = _mm_loadu_si128(from), f = _mm_loadu_si128(from + 1);
        const __m128i g = _mm_loadu_si128(from + 2), h = _mm_loadu_si128(from + 3);
        store(dest + i - 64, a, b, c, d);
        a = e, b = f, c = g, d = h;
    }
    // The last 1..64 bytes as the 64 that end the block, loaded before the last full block is stored.
    from = reinterpret_cast<const __m128i *>(source + n - 64);
    const __m128i e = _mm_loadu_si128(from), f = _mm_loadu_si128(from + 1);
    const __m128i g = _mm_loadu_si128(from + 2), h = _mm_loadu_si128(from + 3);
    store(dest + i - 64, a, b, c, d);
    store(dest + n - 64, e, f, g, h);
#else
    std::memcpy(dest, source, n);
#endif
}

// Whether the destination starts less than 64 bytes past the source modulo 4096, where the C library's
// copy slows down (elsewhere the two measure the same).
bool just_past(const uint8_t *dest, const uint8_t *source) {
    return ((reinterpret_cast<uintptr_t>(dest) - reinterpret_cast<uintptr_t>(source)) & 4095) < 64;
}

// A copy as memmove makes it.
void copy_block(uint8_t *dest, const uint8_t *source, size_t n) {
    if (n >= 128 && just_past(dest, source) && disjoint(dest, source, n))
        copy_disjoint(dest, source, n);
    else
        std::memmove(dest, source, n);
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
        copy_block(dest.first, source.first, static_cast<size_t>(width) * static_cast<size_t>(height));
        return;
    }
    if (bottom_up(dest, source)) {
        for (int y = height - 1; y >= 0; --y)
            copy_block(dest.first + y * dest.pitch, source.first + y * source.pitch,
                       static_cast<size_t>(width));
    } else {
        for (int y = 0; y < height; ++y)
            copy_block(dest.first + y * dest.pitch, source.first + y * source.pitch,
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
