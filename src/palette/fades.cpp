// Palette fades: blends of two palettes at positions 0..63, each shown for two vertical blanks, then
// the target set exactly.
#include "core/globals.h"

#include <cstring>

void fade_interpolate(const RgbEntry *source, const RgbEntry *target, RgbEntry *output, int32_t pos,
                      int32_t from, int32_t to) {
    // Weights 63 - pos and pos over 64, so neither end is reached by the blend alone. The sum is taken in
    // 64 bits and cut to 32 before the division: a position outside 0..63 gives what the DLL's 32-bit
    // arithmetic gives, without an overflow.
    auto blend = [pos](unsigned char s, unsigned char t) {
        int64_t sum = int64_t{s} * (63 - int64_t{pos}) + int64_t{t} * pos;
        return static_cast<unsigned char>(static_cast<int32_t>(static_cast<uint32_t>(sum)) / 64);
    };
    for (int32_t i = from; i <= to; ++i) {
        output[i].r = blend(source[i].r, target[i].r);
        output[i].g = blend(source[i].g, target[i].g);
        output[i].b = blend(source[i].b, target[i].b);
    }
}

int32_t fade_from_range(const RgbEntry *source, const RgbEntry *target, int32_t speed, int32_t from,
                        int32_t to) {
    // Without a display mode there is nothing to fade, and nothing to wait for.
    if (ddraw_palette == nullptr) return DDERR_INVALIDOBJECT;
    // A speed below 1 would never reach the end, or blend outside 0..63: it fades at the slowest speed.
    if (speed < 1) speed = 1;
    Palette working;
    std::memcpy(working, source, sizeof working);
    for (int32_t pos = 0; pos < 64; pos += speed) {
        fade_interpolate(source, target, working, pos, from, to);
        set_pallete_range(working, from, to, 1);
        set_pallete_range(working, from, to, 1);
    }
    return set_pallete_range(target, from, to, 1);
}

int32_t fade_in_range(const RgbEntry *target, int32_t speed, int32_t from, int32_t to) {
    return fade_from_range(black_palette, target, speed, from, to);
}

int32_t fade_out_range(int32_t speed, int32_t from, int32_t to) {
    if (ddraw_palette == nullptr) return DDERR_INVALIDOBJECT;
    // From whatever is on the display now, including what an earlier fade left there.
    Palette current;
    get_pallete(current);
    return fade_from_range(current, black_palette, speed, from, to);
}

int32_t fade_from(const RgbEntry *source, const RgbEntry *target, int32_t speed) {
    return fade_from_range(source, target, speed, 0, 255);
}

int32_t fade_in(const RgbEntry *target, int32_t speed) {
    return fade_in_range(target, speed, 0, 255);
}

int32_t fade_out(int32_t speed) {
    return fade_out_range(speed, 0, 255);
}
