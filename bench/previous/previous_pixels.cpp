// The pixel primitives without the lock test (see previous_pixels.h).
#include "previous_pixels.h"

#include <cstddef>

namespace previous {

void putpixel(GfxBitmap *bitmap, int32_t x, int32_t y, int32_t color) {
    bitmap->pixel_base[static_cast<ptrdiff_t>(y) * bitmap->pitch + x] = static_cast<unsigned char>(color);
}

int32_t getpixel(GfxBitmap *bitmap, int32_t x, int32_t y) {
    return static_cast<signed char>(bitmap->pixel_base[static_cast<ptrdiff_t>(y) * bitmap->pitch + x]);
}

} // namespace previous
