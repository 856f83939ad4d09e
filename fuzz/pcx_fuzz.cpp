// Property: loading any bytes as a PCX image ends without a crash, gives a bitmap no larger than the
// file could describe, or null, and leaves nothing allocated.
#include "fuzz_input.h"

#include "winbriv.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool started = brivola_init(nullptr, nullptr) == 0;
    if (!started) std::abort();
    FuzzFile input(data, size);
    Palette palette;
    GfxBitmap *b = load_pcx(input.name(), palette);
    if (b != nullptr) {
        if (b->width <= 0 || b->height <= 0) std::abort();
        if (static_cast<double>(b->width) * b->height > (static_cast<double>(size) + 1) * 126 * 2)
            std::abort();
        destroy_bitmap(b);
    }
    return 0;
}
