// Property: loading any bytes as a PCX image ends without a crash, gives a bitmap whose lines the file
// could describe and whose size keeps to the pixel limit, or null, and leaves nothing allocated.
#include "fuzz_input.h"

#include "winbriv.h"
#include "winbriv_standin.h"

#include <cstdint>
#include <cstdlib>

namespace {
// Lower than the built limit, so that runs stay quick; the property holds for any limit.
constexpr int64_t kPixelLimit = int64_t{1} << 22;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_start_library();
    standin_set_pcx_pixel_limit(kPixelLimit);
    FuzzFile input(data, size);
    Palette palette;
    GfxBitmap *b = load_pcx(input.name(), palette);
    if (b != nullptr) {
        if (b->width <= 0 || b->height <= 0) std::abort();
        if (int64_t{b->width} * b->height > kPixelLimit) std::abort();
        // Each byte of pixel data stands for at most 2 x 63 decoded bytes of the lines.
        // A file shorter than its header makes no bitmap.
        if (size <= 128) std::abort();
        int64_t bytes_per_line = data[66] | data[67] << 8;
        if (bytes_per_line * b->height > (static_cast<int64_t>(size) - 128) * 126) std::abort();
        destroy_bitmap(b);
    }
    return 0;
}
